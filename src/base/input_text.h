// The text rules of the small input dialogs (text entry and variable filling).
#pragma once

#include <QString>
#include <QStringList>

namespace mergix {

// True when the text holds as many "(" as ")"; their order and other brackets do not count.
bool brackets_balanced(const QString& text);
QString brackets_message(); // "Brackets are not balanced."

// `text` with the `length` characters from `start` replaced by `insert` (inserted at `start` when
// `length` is 0). Positions outside the text are held to it.
QString replace_selection(const QString& text, qsizetype start, qsizetype length, const QString& insert);

// The distinct variable names of a template, in the order of their first appearance: each "{" up to the
// next "}" is a group whose name lies between them (a "{" inside it belongs to the name). Names compare
// without letter case; the first spelling is kept. A "{" that no "}" follows starts no variable.
QStringList template_variables(const QString& text);

// The template with every group "{name}" replaced by the value of its name (found among `names`
// without letter case; values parallel to names). Text outside the groups, and a "{" that no "}"
// follows with everything after it, stay as they are.
QString fill_template(const QString& text, const QStringList& names, const QStringList& values);

} // namespace mergix
