// Keeping the state of window controls in a settings store between runs: the input history of a combo
// box (newest first) and a form's placement (bounds, window state and, on request, font). The section
// of every value is the control's component name.
#pragma once

#include "lib/Recordbase.h"

#include <cstdint>

class QComboBox;

namespace Vcl {
class TForm;
class TListView;
}

bool ReadComboHistory(_TK::ARecordBase& store, QComboBox& combo, int maximum);
bool WriteComboHistory(_TK::ARecordBase& store, const QComboBox& combo, int maximum);
bool ReadFormPlacement(_TK::ARecordBase& store, Vcl::TForm& form, bool withFont);
bool WriteFormPlacement(_TK::ARecordBase& store, const Vcl::TForm& form);

// A stored column width as applied: a width that is not positive gives the default, a huge one is cut.
std::int32_t StoredColumnWidth(std::int32_t stored, std::int32_t defaultWidth);
// The widths of a list view's columns as the values "00", "01", ... of the section "columns", numbered on
// from `first`; reading takes each column's own width as its default. Both give the number after the
// list's last column.
int ReadColumnWidths(_TK::ARecordBase& store, Vcl::TListView& list, int first = 0);
int WriteColumnWidths(_TK::ARecordBase& store, const Vcl::TListView& list, int first = 0);
