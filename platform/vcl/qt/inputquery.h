// The class library's one-line input box: a caption, a prompt and an edit line that offers a text.
#pragma once

#include <QString>

#include <functional>

class QWidget;

// Shows the box modally above owner (or the active window). True with the edited text in value after OK;
// false, value unchanged, after Cancel, Escape or the close box.
bool InputQuery(QWidget* owner, const QString& caption, const QString& prompt, QString& value);

// Tests answer the box through a responder instead (nothing is shown): it gets the caption, the prompt and
// the offered text, and returns false for Cancel or true with the text typed. An empty function removes it.
using AInputQueryResponder = std::function<bool(const QString& caption, const QString& prompt, QString& value)>;
void SetInputQueryResponder(AInputQueryResponder responder);
