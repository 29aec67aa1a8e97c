#pragma once

#include <QString>

class QComboBox;
class Query;

// The lookups between a kind list, which holds kind names only, and the kinds' ids. Each form has its
// own lookup query, which these borrow: they set their own statement and close the query afterwards.

// Replaces the list's entries with every kind name, ordered by name; the box keeps its text and has no
// entry chosen, also after an error.
void fillKindList(QComboBox* box, Query* query);

// The id of the kind named so, 0 for the empty name or a name no kind has; of several kinds of one
// name, the one delivered last, the highest id.
qint64 kindIdByName(Query* query, const QString& name);

// The name of the kind with this id, empty for 0 or an id no kind has.
QString kindNameById(Query* query, qint64 id);

// Makes text typed into a kind box count as no chosen entry until an entry is picked again.
void trackKindTyping(QComboBox* box);
// The entry chosen in a kind box, -1 for none.
int chosenKind(const QComboBox* box);
// Chooses the entry, showing its text; choosing none empties the text only when an entry was chosen.
void chooseKind(QComboBox* box, int index);
// The chosen entry's text, or the empty text when none is chosen.
QString chosenKindName(const QComboBox* box);
