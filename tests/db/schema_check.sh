#!/usr/bin/env bash
# Checks the database creation scripts with the embedded engine and isql:
#  - src/db/schema.sql builds a database at data version 4 whose constraints hold (flags 0/1, money
#    defaults, unique codes and operator names, SUBSTR);
#  - src/db/schema_v0.sql builds the pre-version-1 database, and the data module's upgrade steps turn
#    it into exactly the schema of a new database.
# Usage: tests/db/schema_check.sh [path to isql]   (default: isql-fb). Exits 1 when a check fails.
set -u

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
schema="$root/src/db/schema.sql"
schema_v0="$root/src/db/schema_v0.sql"
isql=${1:-isql-fb}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The embedded engine keeps its lock files here, apart from any other Firebird on this machine.
export FIREBIRD_LOCK="$work/lock"
mkdir "$FIREBIRD_LOCK"
export LC_ALL=C.UTF-8

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# run DB: runs the SQL on stdin, stopping at the first error. Leaves stdout in $out, stderr in $err,
# the exit status in $rc.
run() {
    local db=$1
    "$isql" -q -bail -ch UTF8 -user SYSDBA "$db" >"$work/out" 2>"$work/err"
    rc=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
}

# ok NAME DB: the SQL on stdin must run without any error.
ok() {
    local name=$1 db=$2
    run "$db"
    if [ "$rc" -eq 0 ] && [ -z "$err" ]; then pass "$name"; else fail "$name: $err"; fi
}

# fails NAME DB PATTERN: the SQL on stdin must fail with an error matching PATTERN (grep -E).
fails() {
    local name=$1 db=$2 pattern=$3
    run "$db"
    if [ "$rc" -ne 0 ] && grep -Eq "$pattern" <<<"$err"; then
        pass "$name"
    else
        fail "$name: expected an error matching '$pattern', got status $rc: $err"
    fi
}

# value NAME DB EXPECTED: the single SELECT on stdin must give EXPECTED (lines trimmed).
value() {
    local name=$1 db=$2 expected=$3 got
    run "$db" < <(echo "SET HEADING OFF;"; cat)
    got=$(sed -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' -e '/^$/d' <<<"$out")
    if [ "$rc" -eq 0 ] && [ -z "$err" ] && [ "$got" = "$expected" ]; then
        pass "$name"
    else
        fail "$name: expected '$expected', got '$got' $err"
    fi
}

create() {
    local db=$1 script=$2
    echo "CREATE DATABASE '$db' USER 'SYSDBA' DEFAULT CHARACTER SET UTF8;" | "$isql" -q >/dev/null 2>"$work/err" \
        || { fail "create $db: $(cat "$work/err")"; return 1; }
    ok "$(basename "$script") runs" "$db" <"$script"
}

# Columns, indexes, constraints, generators and functions, in a stable order and without the
# names that the engine numbers itself.
metadata() {
    local db=$1
    "$isql" -q -ch UTF8 -user SYSDBA "$db" <<'EOF'
SET HEADING OFF;
SELECT TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME)
       || ' pos=' || RF.RDB$FIELD_POSITION
       || ' type=' || F.RDB$FIELD_TYPE || '/' || COALESCE(F.RDB$FIELD_SUB_TYPE, 0)
       || ' len=' || COALESCE(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH)
       || ' prec=' || COALESCE(F.RDB$FIELD_PRECISION, 0) || ' scale=' || F.RDB$FIELD_SCALE
       || ' cs=' || COALESCE(F.RDB$CHARACTER_SET_ID, -1)
       || ' coll=' || COALESCE(RF.RDB$COLLATION_ID, F.RDB$COLLATION_ID, -1)
       || ' notnull=' || COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0)
       || ' ' || COALESCE(CAST(COALESCE(RF.RDB$DEFAULT_SOURCE, F.RDB$DEFAULT_SOURCE) AS VARCHAR(200)), 'no default')
       || ' domain=' || IIF(RF.RDB$FIELD_SOURCE STARTING WITH 'RDB$', '-', TRIM(RF.RDB$FIELD_SOURCE))
FROM RDB$RELATION_FIELDS RF
JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE
JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME
WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0
ORDER BY RF.RDB$RELATION_NAME, RF.RDB$FIELD_POSITION;
SELECT 'index ' || TRIM(I.RDB$INDEX_NAME) || ' on ' || TRIM(I.RDB$RELATION_NAME)
       || ' unique=' || COALESCE(I.RDB$UNIQUE_FLAG, 0) || ' descending=' || COALESCE(I.RDB$INDEX_TYPE, 0)
       || ' segment ' || S.RDB$FIELD_POSITION || '=' || TRIM(S.RDB$FIELD_NAME)
FROM RDB$INDICES I JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME
WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0
ORDER BY I.RDB$INDEX_NAME, S.RDB$FIELD_POSITION;
SELECT 'constraint ' || TRIM(RDB$CONSTRAINT_NAME) || ' ' || TRIM(RDB$CONSTRAINT_TYPE) || ' on '
       || TRIM(RDB$RELATION_NAME) || ' index ' || COALESCE(TRIM(RDB$INDEX_NAME), '-')
FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_TYPE <> 'NOT NULL' AND RDB$RELATION_NAME NOT STARTING WITH 'RDB$'
ORDER BY RDB$CONSTRAINT_NAME;
SELECT 'domain ' || TRIM(RDB$FIELD_NAME) || ' type=' || RDB$FIELD_TYPE || ' '
       || COALESCE(CAST(RDB$DEFAULT_SOURCE AS VARCHAR(200)), 'no default') || ' '
       || COALESCE(CAST(RDB$VALIDATION_SOURCE AS VARCHAR(200)), 'no check')
FROM RDB$FIELDS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$FIELD_NAME NOT STARTING WITH 'RDB$'
ORDER BY RDB$FIELD_NAME;
SELECT 'generator ' || TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS
WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$GENERATOR_NAME;
SELECT 'function ' || TRIM(RDB$FUNCTION_NAME) FROM RDB$FUNCTIONS
WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$FUNCTION_NAME;
EOF
}

# The data module's upgrade from data version 0 to 1 (one transaction, then its tidying), from 1 to 2,
# from 2 to 3, and from 3 to 4 (the phone pieces' table, procedure and trigger; their fill; the table's
# key; the version).
upgrade_sql() {
    cat <<'EOF'
SET AUTODDL OFF;
ALTER TABLE TB_CUSTOMER ADD DORMANCY D_BOOLEAN DEFAULT 0 NOT NULL, ADD LOGIN VARCHAR(20) CHARACTER SET UTF8 COLLATE UTF8, ADD DORMTIME TIMESTAMP;
ALTER SEQUENCE GEN_DATA_VERSION RESTART WITH 1;
COMMIT;
UPDATE TB_CUSTOMER SET DORMANCY = 0;
COMMIT;
CREATE INDEX IX_TB_CUSTOMER_GROUPIDNO ON TB_CUSTOMER (GROUPIDNO);
ALTER SEQUENCE GEN_DATA_VERSION RESTART WITH 2;
COMMIT;
CREATE UNIQUE INDEX UX_TB_CUSTOMER_CARDNO ON TB_CUSTOMER COMPUTED BY (NULLIF(CARDNO, ''));
ALTER SEQUENCE GEN_DATA_VERSION RESTART WITH 3;
COMMIT;
CREATE TABLE TB_CUSTOMER_TELPIECE (
    PIECE         SMALLINT NOT NULL,
    CUSTOMERIDNO  INTEGER NOT NULL
);
SET TERM ^ ;
CREATE PROCEDURE CUSTOMER_TELPIECES (TEL1 VARCHAR(20), TEL2 VARCHAR(20), TEL3 VARCHAR(20))
RETURNS (PIECE SMALLINT)
AS
DECLARE VARIABLE N INTEGER = 1;
DECLARE VARIABLE I INTEGER;
DECLARE VARIABLE TEL VARCHAR(20);
DECLARE VARIABLE C VARCHAR(1);
DECLARE VARIABLE DIGITS VARCHAR(20);
DECLARE VARIABLE SEEN VARCHAR(300) = '';
BEGIN
    WHILE (N <= 3) DO
    BEGIN
        TEL = DECODE(N, 1, TEL1, 2, TEL2, TEL3);
        DIGITS = '';
        I = 1;
        WHILE (I <= CHAR_LENGTH(TEL)) DO
        BEGIN
            C = SUBSTRING(TEL FROM I FOR 1);
            IF (C >= '0' AND C <= '9') THEN
                DIGITS = DIGITS || C;
            I = I + 1;
        END
        I = 1;
        WHILE (I <= CHAR_LENGTH(DIGITS) - 3) DO
        BEGIN
            IF (POSITION('|' || SUBSTRING(DIGITS FROM I FOR 4) IN SEEN) = 0) THEN
            BEGIN
                SEEN = SEEN || '|' || SUBSTRING(DIGITS FROM I FOR 4);
                PIECE = CAST(SUBSTRING(DIGITS FROM I FOR 4) AS SMALLINT);
                SUSPEND;
            END
            I = I + 1;
        END
        N = N + 1;
    END
END^

CREATE TRIGGER TB_CUSTOMER_TELPIECE FOR TB_CUSTOMER
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0
AS
DECLARE VARIABLE P SMALLINT;
BEGIN
    IF (UPDATING) THEN
        IF (NEW.CUSTOMERIDNO = OLD.CUSTOMERIDNO AND NEW.HOMETEL IS NOT DISTINCT FROM OLD.HOMETEL
            AND NEW.HP IS NOT DISTINCT FROM OLD.HP AND NEW.OFFICETEL IS NOT DISTINCT FROM OLD.OFFICETEL) THEN
            EXIT;
    IF (NOT INSERTING) THEN
        FOR SELECT PIECE FROM CUSTOMER_TELPIECES(OLD.HOMETEL, OLD.HP, OLD.OFFICETEL) INTO :P DO
            DELETE FROM TB_CUSTOMER_TELPIECE WHERE PIECE = :P AND CUSTOMERIDNO = OLD.CUSTOMERIDNO;
    IF (NOT DELETING) THEN
        FOR SELECT PIECE FROM CUSTOMER_TELPIECES(NEW.HOMETEL, NEW.HP, NEW.OFFICETEL) INTO :P DO
            IF (NOT EXISTS (SELECT 1 FROM TB_CUSTOMER_TELPIECE WHERE PIECE = :P AND CUSTOMERIDNO = NEW.CUSTOMERIDNO)) THEN
                INSERT INTO TB_CUSTOMER_TELPIECE (PIECE, CUSTOMERIDNO) VALUES (:P, NEW.CUSTOMERIDNO);
END^

SET TERM ; ^
COMMIT;
DELETE FROM TB_CUSTOMER_TELPIECE;
INSERT INTO TB_CUSTOMER_TELPIECE (PIECE, CUSTOMERIDNO) SELECT P.PIECE, C.CUSTOMERIDNO FROM TB_CUSTOMER C CROSS JOIN CUSTOMER_TELPIECES(C.HOMETEL, C.HP, C.OFFICETEL) P WHERE C.CUSTOMERIDNO BETWEEN 1 AND 20000;
COMMIT;
ALTER TABLE TB_CUSTOMER_TELPIECE ADD CONSTRAINT PK_TB_CUSTOMER_TELPIECE PRIMARY KEY (PIECE, CUSTOMERIDNO);
COMMIT;
ALTER SEQUENCE GEN_DATA_VERSION RESTART WITH 4;
COMMIT;
EOF
}

# ---------------------------------------------------------------- a new database (schema.sql)

db="$work/new.fdb"
create "$db" "$schema" || exit 1

value "data version is 4" "$db" "4" <<'EOF'
SELECT GEN_ID(GEN_DATA_VERSION, 0) FROM RDB$DATABASE;
EOF

value "every table exists with a primary key" "$db" "20" <<'EOF'
SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS
WHERE RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' AND RDB$RELATION_NAME IN
 ('TB_CUSTOMER', 'TB_CUSTOMERGROUP', 'TB_IMAGES', 'TB_SALES', 'TB_SALES_DETAIL', 'TB_SALESCODE',
  'TB_BUYCODE', 'TB_GOODSCODE', 'TB_COMPANY', 'TB_BUY', 'TB_BUY_DETAIL', 'TB_ACCOUNT', 'TB_GAEJUNG',
  'TB_EMPLOYEE', 'TB_WORKTIME', 'TB_SCHEDULE', 'TB_CALLLIST', 'TB_ZIPCODE', 'TB_USERINFO', 'TB_USERLIST');
EOF

value "every generator exists" "$db" "19" <<'EOF'
SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME IN
 ('GEN_TB_CUSTOMER_IDNO', 'GEN_TB_CUSTGROUP_IDNO', 'GEN_IMAGEID', 'GEN_TB_SALES_IDNO',
  'GEN_TB_SALES_DETAIL_IDNO', 'GEN_TB_GOODSCODE_IDNO', 'GEN_TB_COMPANY_IDNO', 'GEN_TB_BUY_IDNO',
  'GEN_TB_BUY_DETAIL_IDNO', 'GEN_TB_ACCOUNT_IDNO', 'GEN_TB_GEAJUNGD_IDNO', 'GEN_TB_EMPLOYEE_IDNO',
  'GEN_TB_WORKTIME_IDNO', 'GEN_TB_SCHEDULE_IDNO', 'GEN_TB_CALLLIST_IDNO', 'GEN_TB_ZIPCODE_ID',
  'GEN_TB_USERLIST_IDNO', 'GEN_CARDNO_IDNO', 'GEN_DATA_VERSION');
EOF

value "every text column is UTF8" "$db" "0" <<'EOF'
SELECT COUNT(*) FROM RDB$RELATION_FIELDS RF
JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE
JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME
WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND F.RDB$FIELD_TYPE IN (14, 37) AND F.RDB$CHARACTER_SET_ID <> 4;
EOF

ok "a customer with Korean text and no money, counts or flags given" "$db" <<'EOF'
INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME, HP, HOMEJUSO1, REGDATE)
VALUES (GEN_ID(GEN_TB_CUSTOMER_IDNO, 1), '홍길동', '010-1234-5678', '서울특별시 종로구 세종대로 209', '2026-12-16');
COMMIT;
EOF

value "Korean text reads back character for character" "$db" "홍길동|3|서울특별시 종로구 세종대로 209" <<'EOF'
SELECT CUSTNAME || '|' || CHAR_LENGTH(CUSTNAME) || '|' || HOMEJUSO1 FROM TB_CUSTOMER WHERE CUSTOMERIDNO = 1;
EOF

value "left-out money, counts and flags are 0" "$db" "0.0000|0.0000|0.0000|0|0|0|0|0|0" <<'EOF'
SELECT TOTAMOUNT || '|' || MISUPAY || '|' || BONUSPOINT || '|' || ORDCNT || '|' || ISSUEDCNT
       || '|' || DMSMS || '|' || DMEMAIL || '|' || DMPOST || '|' || DORMANCY
FROM TB_CUSTOMER WHERE CUSTOMERIDNO = 1;
EOF

ok "relative updates of the balances" "$db" <<'EOF'
UPDATE TB_CUSTOMER SET TOTAMOUNT=TOTAMOUNT + 15000,MISUPAY=MISUPAY + 5000,BONUSPOINT=BONUSPOINT + 150.5,ORDCNT=ORDCNT + 1 ,LASTORDER= '2026-12-16' WHERE  CUSTOMERIDNO =1;
COMMIT;
EOF
value "balances after the relative updates" "$db" "15000.0000|5000.0000|150.5000|1" <<'EOF'
SELECT TOTAMOUNT || '|' || MISUPAY || '|' || BONUSPOINT || '|' || ORDCNT FROM TB_CUSTOMER WHERE CUSTOMERIDNO = 1;
EOF

fails "an explicit NULL balance is refused" "$db" 'validation error.*MISUPAY' <<'EOF'
UPDATE TB_CUSTOMER SET MISUPAY = NULL WHERE CUSTOMERIDNO = 1;
EOF

ok "making a customer dormant" "$db" <<'EOF'
UPDATE TB_CUSTOMER SET DORMANCY = 1, LOGIN = '마스터', DORMTIME = CURRENT_TIMESTAMP WHERE CUSTOMERIDNO = 1;
COMMIT;
EOF
value "the dormant customer is found by DORMANCY = 1" "$db" "1|마스터" <<'EOF'
SELECT CUSTOMERIDNO || '|' || LOGIN FROM TB_CUSTOMER WHERE DORMANCY = 1;
EOF
fails "DORMANCY = 2 is refused" "$db" 'validation error.*DORMANCY' <<'EOF'
UPDATE TB_CUSTOMER SET DORMANCY = 2;
EOF
fails "DORMANCY = NULL is refused" "$db" 'validation error.*DORMANCY' <<'EOF'
UPDATE TB_CUSTOMER SET DORMANCY = NULL;
EOF
ok "LOGIN holds 20 Korean characters" "$db" <<'EOF'
UPDATE TB_CUSTOMER SET LOGIN = '가나다라마바사아자차카타파하가나다라마바' WHERE CUSTOMERIDNO = 1;
ROLLBACK;
EOF
fails "LOGIN refuses 21 characters" "$db" 'truncation' <<'EOF'
UPDATE TB_CUSTOMER SET LOGIN = '가나다라마바사아자차카타파하가나다라마바사' WHERE CUSTOMERIDNO = 1;
EOF

ok "a sale and its line as the sales entry writes them" "$db" <<'EOF'
INSERT INTO TB_SALES (SALESIDNO,  SALECODE, SCUSTIDNO, SGJONG, SDATETIME, SYOIL, SSALEPAY,  SCASHPAY, SCARDPAY, SETCPAY, SUSEPOINT, SMIPAY, SBONUSPOINT, SBIGO, SDAMDANG, SITEMS) VALUES (GEN_ID( GEN_TB_SALES_IDNO,1),'20261216000001',1,'판매','2026-12-16 14:30:05','수',15000,10000,0,0,0,5000,150,'','마스터',1);
INSERT INTO TB_SALES_DETAIL (SDIDNO, SDCODE, SDGDCODE, SDANGA, SDQTY, SDSALEPAY, SDBIGO, SDCUSTIDNO, SDINDX) VALUES (GEN_ID(GEN_TB_SALES_DETAIL_IDNO, 1 ), '20261216000001',0,7500,2,15000,'',1,1);
COMMIT;
EOF
fails "a second sale with the same SALECODE is refused" "$db" 'UQ_TB_SALES_SALECODE' <<'EOF'
INSERT INTO TB_SALES (SALESIDNO, SALECODE, SCUSTIDNO, SGJONG, SDATETIME) VALUES (GEN_ID(GEN_TB_SALES_IDNO, 1), '20261216000001', 0, '판매', '2026-12-16 15:00:00');
EOF
ok "a purchase" "$db" <<'EOF'
INSERT INTO TB_BUY (BUYIDNO, BCODE, BCOMPIDNO,  BDATE, BYOIL, BUYPAY,  BOUTPAY,  BBIGO, BDAMDANG, BITEMS) VALUES (GEN_ID(GEN_TB_BUY_IDNO, 1),'20261216000001',1,'2026-12-16 09:00:00','수',30000,0,'','마스터',0);
COMMIT;
EOF
fails "a second purchase with the same BCODE is refused" "$db" 'UQ_TB_BUY_BCODE' <<'EOF'
INSERT INTO TB_BUY (BUYIDNO, BCODE) VALUES (GEN_ID(GEN_TB_BUY_IDNO, 1), '20261216000001');
EOF

ok "a day's code counter" "$db" <<'EOF'
INSERT INTO TB_SALESCODE (SYMDCODE, SQTY) VALUES (DATE '2026-12-16', 1);
UPDATE TB_SALESCODE SET SQTY = SQTY + 1 WHERE SYMDCODE = '2026-12-16';
COMMIT;
EOF
fails "a day has one sales counter" "$db" 'PK_TB_SALESCODE' <<'EOF'
INSERT INTO TB_SALESCODE (SYMDCODE, SQTY) VALUES (DATE '2026-12-16', 1);
EOF
value "a day's counter is found by a timestamp at midnight" "$db" "2" <<'EOF'
SELECT SQTY FROM TB_SALESCODE WHERE SYMDCODE = TIMESTAMP '2026-12-16 00:00:00';
EOF

ok "the first operator" "$db" <<'EOF'
INSERT INTO TB_USERLIST (USERIDNO, USERPWD, USERNAME, USERGRADE) VALUES (GEN_ID(GEN_TB_USERLIST_IDNO,1) ,'x','마스터',1);
COMMIT;
EOF
fails "an operator name exists only once" "$db" 'UX_TB_USERLIST_USERNAME' <<'EOF'
INSERT INTO TB_USERLIST (USERIDNO, USERPWD, USERNAME, USERGRADE) VALUES (GEN_ID(GEN_TB_USERLIST_IDNO,1) ,'y','마스터',2);
EOF

value "SUBSTR takes positions from m to n" "$db" "bcd|나다|bc|[]|[]|[]|null" <<'EOF'
SELECT SUBSTR('abcdef', 2, 4) || '|' || SUBSTR('가나다라', 2, 3) || '|' || SUBSTR('abc', 2, 99)
       || '|[' || SUBSTR('abc', 4, 5) || ']|[' || SUBSTR('abc', 3, 2) || ']|[' || SUBSTR('', 1, 1) || ']|'
       || COALESCE(SUBSTR(NULL, 1, 2), 'null')
FROM RDB$DATABASE;
EOF
value "the monthly sales report" "$db" "2026-12|15000.0000|5000.0000" <<'EOF'
SELECT SDATE || '|' || SALE || '|' || MIPAY FROM (
SELECT SUBSTR( CAST(SDATETIME as DATE),1,7) AS SDATE, SUM(SSALEPAY) AS SALE, SUM(SCASHPAY) AS CASH, SUM(SCARDPAY) AS CARD, SUM(SETCPAY) AS ETC,SUM(SUSEPOINT) AS USEPOINT, SUM(SMIPAY) AS MIPAY,  SUM(SBONUSPOINT) AS BPOINT FROM TB_SALES WHERE CAST(SDATETIME as DATE) >= DATE '2026-12-01' AND CAST(SDATETIME AS DATE) <= DATE '2026-12-31' GROUP BY SUBSTR( CAST(SDATETIME as DATE),1,7) );
EOF

# The lookups use their indexes (isql takes "?" where the program names its parameters).
plan_uses() {
    local name=$1 index=$2 sql=$3
    run "$db" <<<"SET PLANONLY ON; $sql"
    if [ "$rc" -eq 0 ] && grep -Eq "(INDEX \\(|ORDER )$index\\b" <<<"$out"; then pass "$name"; else fail "$name: $out $err"; fi
}
plan_uses "caller lookup by mobile number uses its index" IX_TB_CUSTOMER_HP \
    "SELECT CUSTOMERIDNO, DORMANCY FROM TB_CUSTOMER WHERE HP=? ;"
plan_uses "card lookup uses its index" IX_TB_CUSTOMER_CARDNO \
    "SELECT CUSTOMERIDNO, ISSUEDCNT, DORMANCY FROM TB_CUSTOMER WHERE CARDNO=?  ;"
plan_uses "birthday list uses its index" IX_TB_CUSTOMER_YBIRTHDAY \
    "SELECT CUSTOMERIDNO FROM TB_CUSTOMER WHERE (DORMANCY=0) AND (YBIRTHDAY >= ? AND YBIRTHDAY <= ?);"
plan_uses "sale lines by code use their index" IX_TB_SALES_DETAIL_SDCODE \
    "SELECT SDGDCODE FROM TB_SALES_DETAIL WHERE SDCODE=? ORDER BY SDINDX;"
plan_uses "newest calls use the descending index" IX_TB_CALLLIST_CALLTIME \
    "SELECT FIRST 100 CALLIDNO, CALLTIME, TEL FROM TB_CALLLIST ORDER BY CALLTIME DESC;"
plan_uses "login by name uses the unique index" UX_TB_USERLIST_USERNAME \
    "Select * From TB_USERLIST WHERE USERNAME = ?;"

# ---------------------------------------------------------------- an old database (schema_v0.sql)

old="$work/v0.fdb"
create "$old" "$schema_v0" || exit 1

value "old database is at data version 0" "$old" "0" <<'EOF'
SELECT GEN_ID(GEN_DATA_VERSION, 0) FROM RDB$DATABASE;
EOF
value "old customers have no DORMANCY, LOGIN, DORMTIME" "$old" "0" <<'EOF'
SELECT COUNT(*) FROM RDB$RELATION_FIELDS
WHERE RDB$RELATION_NAME = 'TB_CUSTOMER' AND RDB$FIELD_NAME IN ('DORMANCY', 'LOGIN', 'DORMTIME');
EOF
ok "old customers" "$old" <<'EOF'
INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME) VALUES (GEN_ID(GEN_TB_CUSTOMER_IDNO, 1), '김철수');
INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME) VALUES (GEN_ID(GEN_TB_CUSTOMER_IDNO, 1), '이영희');
COMMIT;
EOF

ok "an upgrade that is rolled back" "$old" <<'EOF'
SET AUTODDL OFF;
ALTER TABLE TB_CUSTOMER ADD DORMANCY D_BOOLEAN DEFAULT 0 NOT NULL, ADD LOGIN VARCHAR(20) CHARACTER SET UTF8 COLLATE UTF8, ADD DORMTIME TIMESTAMP;
ALTER SEQUENCE GEN_DATA_VERSION RESTART WITH 1;
ROLLBACK;
EOF
value "a rolled-back upgrade leaves version 0 and no new column" "$old" "0|0" <<'EOF'
SELECT GEN_ID(GEN_DATA_VERSION, 0) || '|' || (SELECT COUNT(*) FROM RDB$RELATION_FIELDS
  WHERE RDB$RELATION_NAME = 'TB_CUSTOMER' AND RDB$FIELD_NAME = 'DORMANCY') FROM RDB$DATABASE;
EOF

ok "the upgrade from version 0 to 4" "$old" < <(upgrade_sql)
value "upgraded database is at data version 4" "$old" "4" <<'EOF'
SELECT GEN_ID(GEN_DATA_VERSION, 0) FROM RDB$DATABASE;
EOF
value "existing customers are active after the upgrade" "$old" "2|2" <<'EOF'
SELECT COUNT(*) || '|' || SUM(IIF(DORMANCY = 0, 1, 0)) FROM TB_CUSTOMER;
EOF
ok "a new customer after the upgrade" "$old" <<'EOF'
INSERT INTO TB_CUSTOMER (CUSTOMERIDNO, CUSTNAME) VALUES (GEN_ID(GEN_TB_CUSTOMER_IDNO, 1), '박민수');
UPDATE TB_CUSTOMER SET DORMANCY = 1, LOGIN = '마스터', DORMTIME = CURRENT_TIMESTAMP WHERE CUSTOMERIDNO = 1;
COMMIT;
EOF
value "flags after the upgrade" "$old" "1:1|2:0|3:0" <<'EOF'
SELECT CAST(LIST(CUSTOMERIDNO || ':' || DORMANCY, '|') AS VARCHAR(100)) FROM (SELECT CUSTOMERIDNO, DORMANCY FROM TB_CUSTOMER ORDER BY CUSTOMERIDNO);
EOF
fails "DORMANCY = 2 is refused after the upgrade" "$old" 'validation error.*DORMANCY' <<'EOF'
UPDATE TB_CUSTOMER SET DORMANCY = 2;
EOF

metadata "$db" >"$work/new.meta" 2>&1
metadata "$old" >"$work/upgraded.meta" 2>&1
if [ -s "$work/new.meta" ] && diff -u "$work/new.meta" "$work/upgraded.meta" >"$work/meta.diff"; then
    pass "an upgraded database has the schema of a new one"
else
    fail "an upgraded database differs from a new one:"
    cat "$work/meta.diff" >&2
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "all checks passed"
