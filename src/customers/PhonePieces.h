#pragma once
#include <QString>
#include <QVector>
#include <functional>

namespace fb {
class Attachment;
class Transaction;
}

// The phone search's side table TB_CUSTOMER_TELPIECE: every four-digit piece of the digits of a
// customer's HOMETEL, HP and OFFICETEL, kept by a trigger on TB_CUSTOMER. A number that contains a
// text contains every piece of the text's digits, so a piece's customers hold every match; the match
// itself is still checked on the numbers.

// Characters per piece; a text with fewer digits cannot use the pieces.
constexpr int kPhonePieceLength = 4;

// The ASCII digits of `text`, in order (what the pieces are cut from).
QString PhoneDigits(const QString& text);

// The pieces a search for `text` may ask for, as the numbers they spell: none for fewer than four
// digits; otherwise the last piece, and for eight digits or more also the piece that ends four digits
// before it (two pieces that do not overlap narrow the candidates much more than one).
QVector<int> PhoneSearchPieces(const QString& text);

// The pieces stored for one customer's numbers, distinct, as the table's procedure cuts them (for
// tests and checks).
QVector<int> CustomerPhonePieces(const QString& homeTel, const QString& hp, const QString& officeTel);

// The schema part of the data-version step that adds the table (its key comes with the fill), its
// procedure and its trigger; creates only what is missing, so it runs again over what a failed try left.
void AddPhonePieces(fb::Transaction& tr);

// The fill part of that step: the pieces of every customer already there, in short transactions by
// customer number, reporting customers done of all, then the table's key (one sorted index build).
// Runs again after a failure: a table without its key is emptied and filled anew; with its key only
// the missing pieces are added. Until the key is there, the trigger's work on a changed customer
// reads the whole table, so phone-number changes on other PCs are slow while the fill runs.
void FillPhonePieces(fb::Attachment& db, const std::function<void(qint64 done, qint64 total)>& progress);
