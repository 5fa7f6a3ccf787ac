#pragma once

#include <QStringList>

namespace vantrell {

// "Description|pattern|..." pairs as Qt name filters, one per pair and in the
// same order: Qt reads the patterns from the last parenthesised group, so one
// is added where the description does not already end with it. Patterns
// separated by ";" become blank-separated. A trailing lone description is dropped.
// Runs of blanks, tabs and line breaks become one blank, as the dialog makes
// them. A pair that repeats an earlier one gets a number ("Text [2] (*.txt)"),
// so that every position has a text of its own.
QStringList nameFilters(const QString& filter);

}  // namespace vantrell
