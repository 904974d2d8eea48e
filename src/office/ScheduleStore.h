#pragma once
#include <QString>
#include <QVector>

namespace fb {
class Attachment;
}

// The schedule notes (TB_SCHEDULE), one note per day in normal use, the day kept as "yyyymmdd" text.
// Every change is committed at once and announced (TChanges::Kind::Schedule).
struct ScheduleRow {
    int SDIDNO = 0;
    QString SDDATE;
    QString SDMEMO;
};

class TScheduleStore {
public:
    explicit TScheduleStore(fb::Attachment& database) : db_(database) {}

    // The notes from SDATE to EDATE inclusive ("yyyymmdd" texts, compared as text), by day.
    QVector<ScheduleRow> ByDate(const QString& SDATE, const QString& EDATE);
    // A new note; the key is taken from GEN_TB_SCHEDULE_IDNO before the row is posted. Returns the key.
    int Insert(const QString& SDDATE, const QString& SDMEMO);
    void Update(int SDIDNO, const QString& SDMEMO);
    void Delete(int SDIDNO);

private:
    fb::Attachment& db_;
};
