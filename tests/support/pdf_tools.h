// The PDF tools of poppler-utils that tests read printed files with.
#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>

namespace pdftools {

// The first of the tools that is not installed; empty when all are.
inline std::string Missing(std::initializer_list<const char*> tools)
{
    for (const char* tool : tools)
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return tool;
    return {};
}

// The standard output of a program that ended well.
inline std::optional<std::string> Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput().toStdString();
}

// The document's title (the print job's name).
inline std::string Title(const std::string& pdf)
{
    std::istringstream lines(Run("pdfinfo", {QString::fromStdString(pdf)}).value_or(""));
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind("Title:", 0) == 0)
            return line.substr(line.find_first_not_of(' ', 6));
    return {};
}

} // namespace pdftools
