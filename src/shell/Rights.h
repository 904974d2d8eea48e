#pragma once
#include "app/SharedRecords.h"

#include <QString>
#include <QtGlobal>

// Who is acting, as the login left it (FLevel 1 master, 2 staff, 3 nobody).
struct TOperatorActor {
    QString FUserName;
    qint32 FLevel = 3;
};

// What a menu item, a side-menu item or a control asks of the operator's grade (1 master, 2 staff,
// 3 nobody) and of the main window's state (menus enabled when the database is connected).
enum class TRight {
    Always,     // also without a connection: untagged menu items, the quit item of the side menu
    Connected,  // whenever enabled, whatever the grade
    Tag2,       // Tag 2 ("highest grade allowed" 2): enabled and grade 2 or better
    Tag1,       // Tag 1: enabled and grade 1 or better
    Grade1,     // enabled and exactly grade 1: the backup item, master-only side items, delete buttons
};

// The rights of the program as pure functions: no database, no widgets. Windows and the main
// window ask here instead of comparing grades themselves.
namespace Rights {

bool Allowed(TRight right, bool enabled, qint32 level);
// The Tag a menu-bar item carries for the right: 0 untagged, else the highest grade allowed.
int Tag(TRight right);

// Delete buttons and delete items of records (customer windows: btnCustDelete, MenuDeleteSales;
// supplier windows: btnDelete, btnBuyDelete): grade 1 only.
bool MayDeleteRecords(qint32 level);

// The operator list. The built-in master "마스터" keeps its name and grade and is never deleted.
QString MasterName();
bool MayAddOperator(const TOperatorActor& actor);
bool MayEditOperator(const TOperatorActor& actor, const QString& rowName);
bool MayDeleteOperator(const TOperatorActor& actor, const QString& rowName);
bool OperatorNameEditable(const QString& rowName);
bool OperatorGradeEditable(const TOperatorActor& actor, const QString& rowName);
// The grade as the operator windows show it: the stored number followed by what it allows
// ("1 - 마스터 (모든 권한)"). A number that is no grade says so instead of passing for one.
QString GradeText(qint32 grade);

// The acting operator of a login record: nobody (3) unless someone logged in.
TOperatorActor ActorOf(const TLogInInfo& info);

} // namespace Rights
