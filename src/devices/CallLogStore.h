#pragma once
#include <QDateTime>
#include <QString>

class GridModel;
namespace fb {
class Attachment;
}

// The call list (TB_CALLLIST): every call the caller-ID service reported, newest first on screen.
class TCallLogStore {
public:
    explicit TCallLogStore(fb::Attachment& database) : db_(database) {}

    // The latest 100 calls, newest first, into `model` (fields CALLIDNO, CALLTIME, TEL; fields
    // without a column are left out). Returns the number of rows.
    int LoadRecent(GridModel& model);
    // Records a call under a key from GEN_TB_CALLLIST_IDNO and announces it (TChanges::Kind::CallLog).
    void Insert(const QDateTime& when, const QString& tel);

private:
    fb::Attachment& db_;
};
