#include "platform/win32/startup.h"

#include <csignal>

void w32::PrepareProcess()
{
    std::signal(SIGXFSZ, SIG_IGN);
}
