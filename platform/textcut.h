#pragma once

#include <QString>

// Where a text cut at `at` may be cut: one code unit earlier when `at` falls between the two halves of a
// character made of two, so that neither part holds half of it.
inline qsizetype wholeCharacterCut(const QString& text, qsizetype at)
{
    return at > 0 && at < text.size() && text[at - 1].isHighSurrogate() ? at - 1 : at;
}
