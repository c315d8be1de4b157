// Keeping the state of window controls in a settings store between runs: the input history of a combo
// box (newest first) and a form's placement (bounds, window state and, on request, font). The section
// of every value is the control's component name.
#pragma once

#include "lib/Recordbase.h"

class QComboBox;

namespace Vcl {
class TForm;
}

bool ReadComboHistory(_TK::ARecordBase& store, QComboBox& combo, int maximum);
bool WriteComboHistory(_TK::ARecordBase& store, const QComboBox& combo, int maximum);
bool ReadFormPlacement(_TK::ARecordBase& store, Vcl::TForm& form, bool withFont);
bool WriteFormPlacement(_TK::ARecordBase& store, const Vcl::TForm& form);
