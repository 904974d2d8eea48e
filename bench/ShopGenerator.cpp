/*
 * Fills a shop database with a seeded, repeatable history: customer groups, goods, suppliers,
 * sales with their lines, customers whose totals agree with those sales, purchases, and the
 * per-day code counters. Generator::run checks the sizes, opens extra attachments when the
 * database is a file, switches off non-unique indexes and the stock triggers, and hands jobs to
 * lanes that each write in a transaction of their own. A first walk through the sales on the
 * caller's lane builds history_, which the customer rows read. Later walks use the same seed, so
 * they replay the identical choices and only add rows. Once every lane has committed, the indexes
 * are built again, the triggers come back on, the stock totals are filled and the generators move
 * past the keys used.
 */
#include "ShopGenerator.h"

#include "app/Helpers.h"
#include "app/Money.h"
#include "customers/CustInfo.h"
#include "db/fb/Attachment.h"
#include "db/fb/Generator.h"
#include "db/fb/Query.h"
#include "db/fb/Transaction.h"
#include "goods/StockTotals.h"
#include "office/Anniversary.h"
#include "sales/SalesPosting.h"
#include "sales/SalesRules.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <exception>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Mobile numbers and card numbers are permutations of the row number, so they are unique up to these
// counts; more customers than the card range holds are refused.
constexpr qint64 kMobileRange = 80000000;   // 010-2000-0000 .. 010-9999-9999
// Card numbers are 1000000 plus a value below this range, so they run from 1000000 to 8999999.
constexpr qint64 kCardRange = 8000000;      // 1000000 .. 8999999; "9..." is left to the program's new cards
// Past this count the permutation would wrap, and customers would share card numbers.
constexpr qint64 kMaxCustomers = kCardRange;
// A code is the day's "yyyyMMdd" plus a six-digit sequence, so one day holds at most this many
// codes.
constexpr qint64 kMaxCodesPerDay = 999999;
// Customers are made in chunks of this many rows, each from a random stream of its own.
constexpr qint64 kChunk = 4096;
// From this many customers and sales on, indexes are built once at the end and several writers fill
// a database file.
constexpr qint64 kBulkRows = 50000;

// ---------------------------------------------------------------------------------------------
// Values that depend on the row number alone

quint64 mix64(quint64 x)
{
    // Spreads the bits of x so that neighbouring customer numbers give unrelated values;
    // GeneratedName splits the result into two 32-bit halves.
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// (a·n + b) mod m with a prime to m: a permutation of 0..m-1 that scatters neighbouring rows.
// The products stay far below 2^63 for the ranges used here.
qint64 scatter(qint64 n, qint64 a, qint64 b, qint64 m)
{
    // The inner ((n % m) + m) % m first brings a negative n into 0..m-1. For example, with a =
    // 48271, b = 9876543 and m = 80000000, n = 0 gives 9876543 and n = 1 gives 9924814.
    return (a * (((n % m) + m) % m) + b) % m;
}

// A text with a relative weight, for draws in proportion to the weight.
struct Weighted {
    const char16_t* text;
    int weight;
};

// Common family names, weighted roughly by how often they occur.
const Weighted kFamilyNames[] = {
    {u"김", 215}, {u"이", 147}, {u"박", 84}, {u"최", 47}, {u"정", 44}, {u"강", 24}, {u"조", 21}, {u"윤", 21},
    {u"장", 20},  {u"임", 17},  {u"한", 15}, {u"오", 15}, {u"서", 15}, {u"신", 15}, {u"권", 14}, {u"황", 14},
    {u"안", 14},  {u"송", 13},  {u"류", 12}, {u"전", 11}, {u"홍", 11}, {u"고", 9},  {u"문", 9},  {u"양", 9},
    {u"손", 9},   {u"배", 8},   {u"백", 8},  {u"허", 7},  {u"유", 7},  {u"남", 6},  {u"심", 6},  {u"노", 6},
    {u"하", 5},   {u"곽", 4},   {u"성", 4},  {u"차", 4},  {u"주", 4},  {u"우", 4},  {u"구", 4},  {u"민", 3},
    {u"진", 3},   {u"나", 3},   {u"지", 3},  {u"엄", 3},  {u"채", 3},  {u"원", 3},  {u"천", 2},  {u"방", 2},
    {u"공", 2},   {u"현", 2},   {u"함", 2},  {u"변", 2},  {u"염", 2},  {u"여", 2},  {u"추", 1},  {u"도", 1},
    {u"석", 1},   {u"선", 1},   {u"설", 1},  {u"마", 1},  {u"길", 1},  {u"연", 1},  {u"위", 1},  {u"표", 1},
    {u"남궁", 1}, {u"제갈", 1}, {u"황보", 1}, {u"선우", 1},
};
// Syllables of given names, first and second place.
const char16_t* const kGivenFirst[] = {
    u"민", u"서", u"지", u"준", u"현", u"우", u"도", u"하", u"예", u"수", u"은", u"윤", u"재", u"시", u"주", u"유",
    u"채", u"다", u"소", u"연", u"건", u"승", u"태", u"성", u"영", u"정", u"혜", u"경", u"미", u"진", u"상", u"동",
    u"명", u"선", u"희", u"용", u"철", u"종", u"광", u"인", u"세", u"기", u"한", u"아", u"나", u"가", u"보", u"원",
};
const char16_t* const kGivenSecond[] = {
    u"준", u"윤", u"우", u"서", u"연", u"진", u"호", u"민", u"현", u"원", u"빈", u"아", u"은", u"희", u"영", u"수",
    u"훈", u"혁", u"석", u"철", u"숙", u"자", u"순", u"정", u"경", u"미", u"지", u"나", u"린", u"율", u"찬", u"솔",
    u"별", u"람", u"온", u"후", u"규", u"환", u"욱", u"식", u"란", u"혜", u"주", u"기", u"태", u"선", u"열", u"하",
};

// The length of a built-in array as an int, for Random::below and modulo arithmetic.
template <typename T, size_t N>
constexpr int count(const T (&)[N])
{
    return int(N);
}

// Sum of all family-name weights; familyName computes it once.
int familyWeightTotal()
{
    int total = 0;
    for (const Weighted& w : kFamilyNames)
        total += w.weight;
    return total;
}

QString familyName(quint64 r)
{
    // A function-local static, computed on first use; C++11 makes its initialisation thread-safe
    // for the parallel customer writers.
    static const int total = familyWeightTotal();
    // Walks the cumulative weights. For example, x = 300 is not below the first weight (215),
    // leaves 85, and 85 is below the second weight (147), so the second name is chosen.
    int x = int(r % quint64(total));
    for (const Weighted& w : kFamilyNames) {
        if (x < w.weight)
            return QString::fromUtf16(w.text);
        x -= w.weight;
    }
    // Because x is below the sum of all weights, the loop always returns; this line only gives the
    // function a value on every path.
    return QString::fromUtf16(kFamilyNames[0].text);
}

// Zero-padded decimal of at least `width` digits; pad(42, 4) is "0042", and longer numbers are not
// cut.
QString pad(qint64 n, int width) { return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0')); }

// ---------------------------------------------------------------------------------------------
// Seeded choices

// One stream of the shop's random numbers: the seed and the stream's number seed a QRandomGenerator.
class Random {
public:
    // `part` splits a stream into pieces that can be made in any order, on any thread.
    Random(quint32 seed, quint32 stream, quint32 part = 0) : rng_(seeds(seed, stream, part).data(), 4) {}
    // 0 <= x < n (n >= 1).
    qint64 below(qint64 n) { return n <= 1 ? 0 : qint64(rng_.bounded(quint64(n))); }
    // Both ends are inclusive: between(2000, 9999) draws below(8000).
    qint64 between(qint64 lo, qint64 hi) { return lo + below(hi - lo + 1); }
    // p of 0 is never true and p of 100 always true.
    bool percent(int p) { return below(100) < p; }
    // Uniform over a built-in array; a braced list such as {0, 0, 3, 5, 10} also binds here, and
    // its repeated entries weigh double.
    template <typename T, size_t N>
    const T& pick(const T (&items)[N]) { return items[below(qint64(N))]; }
    // Whole won from lo to hi, in steps of `step`.
    Money won(qint64 lo, qint64 hi, qint64 step) { return Money::fromWon(between(lo / step, hi / step) * step); }
    // Low numbers more often: a rough power law over 0..n-1.
    qint64 skewed(qint64 n)
    {
        // Squaring a uniform u piles values near 0: half of all draws fall into the lowest quarter
        // of 0..n-1. The min keeps the result at or below n-1.
        const double u = rng_.generateDouble();
        return std::min<qint64>(n - 1, qint64(double(n) * u * u));
    }

private:
    static std::array<quint32, 4> seeds(quint32 seed, quint32 stream, quint32 part)
    {
        // The fourth word is a fixed constant shared by every stream.
        return {seed, stream, part, 0x5eed5eedu};
    }
    QRandomGenerator rng_;
};

// A picked UTF-16 literal as a QString.
template <size_t N>
QString pickText(Random& r, const char16_t* const (&items)[N])
{
    return QString::fromUtf16(r.pick(items));
}

// Staff names for the entries; the first also marks dormant customers, and purchases pick only the
// first two.
const char16_t* const kStaff[] = {u"관리자", u"점장", u"직원1", u"직원2"};

// zipFrom..zipTo is an inclusive postal-code range, and one of the six districts is picked
// uniformly.
struct City {
    const char16_t* name;
    const char16_t* area;   // telephone area code
    int zipFrom, zipTo;
    std::array<const char16_t*, 6> districts;
};
// Cities listed twice are picked twice as often as the others.
const City kCities[] = {
    {u"서울특별시", u"02", 1000, 8999, {u"강남구", u"서초구", u"송파구", u"마포구", u"종로구", u"노원구"}},
    {u"서울특별시", u"02", 1000, 8999, {u"용산구", u"성동구", u"은평구", u"관악구", u"영등포구", u"중구"}},
    {u"부산광역시", u"051", 46000, 49999, {u"해운대구", u"수영구", u"부산진구", u"동래구", u"남구", u"사하구"}},
    {u"대구광역시", u"053", 41000, 43999, {u"수성구", u"달서구", u"중구", u"북구", u"동구", u"서구"}},
    {u"인천광역시", u"032", 21000, 23999, {u"남동구", u"연수구", u"부평구", u"서구", u"계양구", u"미추홀구"}},
    {u"광주광역시", u"062", 61000, 62999, {u"북구", u"서구", u"남구", u"광산구", u"동구", u"북구"}},
    {u"대전광역시", u"042", 34000, 35999, {u"유성구", u"서구", u"중구", u"동구", u"대덕구", u"유성구"}},
    {u"울산광역시", u"052", 44000, 45999, {u"남구", u"중구", u"동구", u"북구", u"울주군", u"남구"}},
    {u"경기도", u"031", 10000, 18999, {u"수원시 영통구", u"성남시 분당구", u"고양시 일산동구", u"용인시 수지구", u"부천시", u"안양시 동안구"}},
    {u"경기도", u"031", 10000, 18999, {u"화성시", u"남양주시", u"평택시", u"의정부시", u"파주시", u"김포시"}},
};
const char16_t* const kRoads[] = {u"중앙로", u"번영로", u"시장길", u"학교길", u"공원로", u"문화로", u"희망로", u"새싹길",
                                  u"은행나무길", u"솔밭로", u"하늘길", u"강변로", u"들꽃길", u"햇살로", u"구름길", u"소나무길"};
const char16_t* const kPositions[] = {u"사원", u"주임", u"대리", u"과장", u"차장", u"부장", u"팀장", u"이사", u"대표"};
const char16_t* const kWorkplaces[] = {u"한빛상사", u"푸른물산", u"새솔정보", u"다온식품", u"가람건설", u"누리병원",
                                       u"해오름학교", u"바른회계", u"든든보험", u"하나로약국", u"온새미디자인", u"구청"};
const char16_t* const kCarLetters[] = {u"가", u"나", u"다", u"라", u"마", u"거", u"너", u"더", u"러", u"머", u"버",
                                       u"서", u"어", u"저", u"고", u"노", u"도", u"로", u"모", u"보", u"소", u"오",
                                       u"조", u"구", u"누", u"두", u"루", u"무", u"부", u"수", u"우", u"주", u"허"};
// A mail name is joined with the customer number, letters then digits, so no two customers get the
// same address.
const char* const kMailNames[] = {"kim", "lee", "park", "choi", "jung", "kang", "cho", "yoon", "jang", "lim",
                                  "han", "oh", "seo", "shin", "kwon", "hwang", "ahn", "song", "ryu", "hong"};
// Reserved example domains: no generated address can reach anybody.
const char* const kMailDomains[] = {"example.com", "example.net", "example.org"};
const char16_t* const kMemos[] = {u"배달 선호", u"주차 문의 자주 함", u"포인트 안내 필요", u"선물 포장 요청",
                                  u"오전 방문", u"단골 고객", u"문자 수신 선호", u"영수증 필요"};
// Empty memos repeat in these lists, so a blank memo is drawn more often: two in eight here, two
// in five and one in four below.
const char16_t* const kQuickMemos[] = {u"", u"", u"택배비", u"수선비", u"기타 판매", u"행사 상품", u"포장비", u"서비스"};
const char16_t* const kPayMemos[] = {u"", u"", u"미수 정리", u"일부 입금", u"계좌 이체"};
const char16_t* const kPrepaidMemos[] = {u"", u"선불 충전", u"이벤트 충전", u"상품권 교환"};

// A goods kind with three pack sizes; its price range is split into thirds, one per pack.
struct GoodsKind {
    const char16_t* name;
    std::array<const char16_t*, 3> specs;
    int priceFrom, priceTo;   // purchase price, won
};
const GoodsKind kGoodsKinds[] = {
    {u"생수", {u"500ml", u"2L", u"2L*6"}, 200, 3000},          {u"우유", {u"200ml", u"900ml", u"1.8L"}, 500, 3500},
    {u"두부", {u"300g", u"500g", u"1kg"}, 800, 2500},          {u"라면", {u"1개", u"5입", u"40입"}, 600, 25000},
    {u"커피믹스", {u"20T", u"100T", u"250T"}, 2500, 28000},    {u"녹차", {u"25T", u"50T", u"100T"}, 2000, 9000},
    {u"조미김", {u"5g*10", u"20g", u"30g*3"}, 1500, 6000},     {u"참기름", {u"160ml", u"320ml", u"500ml"}, 3500, 14000},
    {u"간장", {u"500ml", u"930ml", u"1.7L"}, 2000, 8000},      {u"된장", {u"500g", u"1kg", u"3kg"}, 2500, 15000},
    {u"고추장", {u"500g", u"1kg", u"3kg"}, 3000, 18000},       {u"식용유", {u"500ml", u"900ml", u"1.8L"}, 2000, 8000},
    {u"밀가루", {u"1kg", u"2.5kg", u"20kg"}, 1200, 22000},     {u"설탕", {u"1kg", u"3kg", u"15kg"}, 1500, 20000},
    {u"쌀", {u"4kg", u"10kg", u"20kg"}, 12000, 65000},         {u"계란", {u"10구", u"15구", u"30구"}, 2500, 9000},
    {u"사과", {u"1kg", u"3kg", u"5kg"}, 5000, 35000},          {u"귤", {u"1kg", u"3kg", u"5kg"}, 4000, 25000},
    {u"샴푸", {u"300ml", u"500ml", u"1L"}, 3500, 15000},       {u"린스", {u"300ml", u"500ml", u"1L"}, 3500, 15000},
    {u"치약", {u"120g", u"150g*3", u"200g"}, 1500, 9000},      {u"칫솔", {u"1개", u"4입", u"8입"}, 800, 7000},
    {u"비누", {u"90g", u"100g*4", u"140g"}, 700, 6000},        {u"세탁세제", {u"1L", u"2.5L", u"4L"}, 4000, 20000},
    {u"주방세제", {u"500ml", u"1L", u"1.2L*2"}, 1500, 8000},   {u"화장지", {u"12롤", u"24롤", u"30롤"}, 6000, 22000},
    {u"물티슈", {u"20매", u"80매", u"100매*10"}, 500, 15000},  {u"키친타월", {u"2롤", u"4롤", u"6롤"}, 2000, 7000},
    {u"고무장갑", {u"소", u"중", u"대"}, 1000, 3000},          {u"건전지", {u"AA 4입", u"AAA 4입", u"9V"}, 2000, 6000},
    {u"볼펜", {u"흑", u"청", u"3색"}, 300, 2500},              {u"공책", {u"A5", u"B5", u"5권"}, 500, 5000},
    {u"강아지사료", {u"1kg", u"3kg", u"7kg"}, 6000, 50000},    {u"고양이사료", {u"1kg", u"2kg", u"6kg"}, 7000, 55000},
    {u"애견간식", {u"100g", u"300g", u"1kg"}, 2500, 18000},    {u"양말", {u"1족", u"3족", u"5족"}, 1000, 9000},
    {u"수건", {u"1장", u"3장", u"5장"}, 2000, 15000},          {u"마스크", {u"1매", u"10매", u"50매"}, 300, 15000},
    {u"핸드크림", {u"50ml", u"80ml", u"100ml"}, 2000, 9000},   {u"로션", {u"150ml", u"200ml", u"300ml"}, 5000, 25000},
    {u"선크림", {u"50ml", u"70ml", u"100ml"}, 6000, 20000},    {u"즉석밥", {u"210g", u"210g*3", u"210g*12"}, 800, 11000},
    {u"통조림햄", {u"200g", u"340g", u"200g*3"}, 2500, 12000}, {u"참치캔", {u"100g", u"150g*4", u"250g"}, 1500, 12000},
    {u"과자", {u"60g", u"120g", u"대용량"}, 700, 5000},         {u"아이스크림", {u"1개", u"6입", u"파인트"}, 500, 8000},
    {u"주스", {u"190ml", u"1L", u"1.5L"}, 500, 4500},          {u"탄산음료", {u"250ml", u"500ml", u"1.5L"}, 500, 2500},
};
// Three of the fourteen prefixes are empty, so most names carry no prefix.
const char16_t* const kGoodsPrefixes[] = {u"", u"", u"", u"프리미엄 ", u"유기농 ", u"국산 ", u"천연 ", u"대용량 ",
                                          u"순한 ", u"고소한 ", u"바른 ", u"행복한 ", u"새벽 ", u"알뜰 "};

const char16_t* const kSupplierWords[] = {u"한빛", u"푸른", u"새솔", u"다온", u"가람", u"누리", u"온새미",
                                          u"해오름", u"바른", u"든든", u"하나로", u"늘봄", u"미리내", u"한울"};
const char16_t* const kSupplierKinds[] = {u"상사", u"유통", u"식품", u"물산", u"산업", u"무역", u"도매"};
const char16_t* const kUptae[] = {u"도소매", u"도매", u"제조", u"제조,도매"};
const char16_t* const kJongmok[] = {u"식품", u"생활용품", u"잡화", u"음료", u"화장품", u"애견용품", u"문구"};
const char16_t* const kBanks[] = {u"한길은행", u"누리은행", u"바다은행", u"푸른저축은행", u"새솔신협"};

// Point rates per payment type, a discount rate, a prepaid rate, a price tier from 1 to 3 and a
// relative share of the customers.
struct GroupTerms {
    const char16_t* name;
    double cash, card, etc, dc, prepaid;
    int tier;
    int share;   // customers per thousand
};
// Groups are drawn in proportion to share; any group past these seven gets a share of 20 and
// random terms.
const GroupTerms kGroups[] = {
    {u"일반", 1, 0.5, 0, 0, 100, 1, 600}, {u"실버", 2, 1, 0.5, 3, 100, 1, 200},  {u"골드", 3, 1.5, 1, 5, 105, 2, 100},
    {u"VIP", 5, 2, 1, 10, 110, 2, 60},    {u"도매", 0, 0, 0, 0, 100, 3, 40},     {u"임직원", 1, 1, 1, 15, 100, 2, 30},
    {u"단골", 2.5, 1.5, 0.5, 5, 100, 1, 30},
};

// ---------------------------------------------------------------------------------------------
// Inserting many rows: EXECUTE BLOCK statements of `rows` inserts each, prepared once and fed through
// bound parameters. A block inserts only its first :N rows, so the last, partial block is the same
// statement.

struct Column {
    const char* name;
    // Column names go into the SQL as written, without quoting.
    const char* type;   // the parameter's type; texts no longer than what is generated
};

// Builds one statement for `rows` rows. With rows = 3, the header declares N and P0_0 .. P2_c, and
// the body is INSERT; IF (:"N" > 1) THEN INSERT; IF (:"N" > 2) THEN INSERT. A flush with two rows
// filled sets N to 2, and the third insert is skipped. Callers set every column of a row through
// operator[], then call endRow, and must flush at the end, or the last partial block is never
// stored.
class BlockInsert {
public:
    // The query is bound to tr, so this object must not outlive the transaction.
    BlockInsert(fb::Transaction& tr, const char* table, std::vector<Column> columns, int rows)
        : q_(tr), columns_(std::move(columns)), rows_(rows)
    {
        const int n = int(columns_.size());
        QString head = QStringLiteral("EXECUTE BLOCK (\"N\" INTEGER = :N");
        QString body;
        QString names;
        for (int c = 0; c < n; ++c)
            names += (c ? QStringLiteral(", ") : QString()) + QLatin1String(columns_[size_t(c)].name);
        for (int r = 0; r < rows_; ++r) {
            QString values;
            for (int c = 0; c < n; ++c) {
                // Parameter names such as "P3_1" are quoted in the body, as in :"P3_1".
                const QString p = QStringLiteral("P%1_%2").arg(r).arg(c);
                head += QStringLiteral(", \"%1\" %2 = :%1").arg(p, QLatin1String(columns_[size_t(c)].type));
                values += (c ? QStringLiteral(", :\"") : QStringLiteral(":\"")) + p + u'"';
            }
            const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);").arg(QLatin1String(table), names, values);
            // The first insert is unconditional because flush never executes with fewer than one
            // row.
            body += r == 0 ? insert : QStringLiteral(" IF (:\"N\" > %1) THEN %2").arg(r).arg(insert);
        }
        // The statement text is set once; every block afterwards only changes parameter values.
        q_.setSql(head + QStringLiteral(") AS BEGIN ") + body + QStringLiteral(" END"));
        // Parameters are looked up once here, so filling a row only indexes a vector.
        count_ = std::make_unique<fb::Param>(q_.param(QStringLiteral("N")));
        // Row-major order, index r * columns + c, the same order operator[] reads.
        params_.reserve(size_t(rows_ * n));
        for (int r = 0; r < rows_; ++r)
            for (int c = 0; c < n; ++c)
                params_.push_back(q_.param(QStringLiteral("P%1_%2").arg(r).arg(c)));
    }

    // The parameter of column c in the row being filled.
    fb::Param& operator[](int c) { return params_[size_t(row_ * int(columns_.size()) + c)]; }

    // A full block is executed at once, so at most rows_ rows wait in the parameters.
    void endRow()
    {
        if (++row_ == rows_)
            flush();
    }

    // Calling it again with nothing filled does nothing, so the callers' final flush is harmless
    // after a full block.
    void flush()
    {
        if (row_ == 0)
            return;
        // Rows past the last one are skipped by the statement but still need values.
        for (size_t i = size_t(row_) * columns_.size(); i < params_.size(); ++i)
            params_[i].setNull();
        // N tells the statement how many of its inserts to run.
        count_->setInt(row_);
        q_.execute();
        // The next row starts writing at the block's first parameters again.
        row_ = 0;
    }

private:
    fb::Query q_;
    std::vector<Column> columns_;
    int rows_;
    int row_ = 0;
    std::unique_ptr<fb::Param> count_;
    std::vector<fb::Param> params_;
};

// ---------------------------------------------------------------------------------------------

struct CustomerFigures {
    // Running totals that the sales walk adds up per customer and the customer rows store.
    Money total, misu, points;
    qint32 orders = 0;
    qint32 firstDay = 0;   // Julian day of the first history row, 0 when none
    qint32 lastDay = 0;    // Julian day of the last one
};

// inPay is the purchase price and outPay the selling price of tiers 1 to 3; inUse decides whether
// sales can pick the goods.
struct Goods {
    qint32 id;
    Money inPay;
    std::array<Money, 3> outPay;
    bool inUse;
};

struct Group {
    // The group's position in groups_ plus one.
    qint32 id;
    TCustInfo terms;   // rates and tier as the entry windows get them
};

// A date and time as stored. Kept in UTC only because local time would look the time zone up for every
// value; the database gets the date and the time of day as they are.
QDateTime stamp(const QDate& d, const QTime& t) { return QDateTime(d, t, Qt::UTC); }
// The start of a day, as stored for birthdays and similar dates.
QDateTime midnight(const QDate& d) { return stamp(d, QTime(0, 0)); }

// The days of the history, oldest first, and which day row i of n falls on: rows spread evenly.
struct Calendar {
    // first is the oldest day, so day d of the history is first.addDays(d).
    QDate first;
    qint64 days;
    std::vector<QString> codePrefix, weekday;   // "yyyyMMdd" and the weekday character of each day
    // The history spans exactly `years` years and ends on `last`, both inclusive: `last` minus
    // `years` years plus one day. A `years` below 1 counts as 1.
    Calendar(const QDate& last, int years) : first(last.addYears(-std::max(1, years)).addDays(1)), days(first.daysTo(last) + 1)
    {
        for (qint64 d = 0; d < days; ++d) {
            codePrefix.push_back(first.addDays(d).toString(QStringLiteral("yyyyMMdd")));
            weekday.push_back(WeekdayName(first.addDays(d)));
        }
    }
    // Spreads n rows evenly over the days; with n = 1000 and days = 365, row 999 falls on day 999
    // * 365 / 1000 = 364.
    qint64 dayOf(qint64 i, qint64 n) const { return i * days / n; }
    // First row of day d.
    qint64 firstRow(qint64 d, qint64 n) const { return (d * n + days - 1) / days; }
    // Time of row i on its day: evenly between 09:00 and 21:00 in row order, so codes and times agree.
    QDateTime when(qint64 i, qint64 n) const
    {
        // `from` and `to` bound the rows of day d, so i - from is the row's place within its day.
        const qint64 d = dayOf(i, n);
        const qint64 from = firstRow(d, n), to = firstRow(d + 1, n);
        // A day with 4 rows gets offsets of 0, 3, 6 and 9 hours, so 09:00, 12:00, 15:00 and 18:00.
        // The max keeps the division defined for a day without rows.
        const qint64 secs = 9 * 3600 + (i - from) * 12 * 3600 / std::max<qint64>(1, to - from);
        // The day and time are joined by stamp as UTC, so the stored value keeps them as given.
        return stamp(first.addDays(d), QTime::fromMSecsSinceStartOfDay(int(secs * 1000)));
    }
};

// Each size check throws std::invalid_argument with the given text, which run's callers receive.
void check(bool ok, const char* what)
{
    if (!ok)
        throw std::invalid_argument(what);
}

// Moves a generator so that its next value is past `used`.
void moveGenerator(fb::Transaction& tr, const QString& name, qint64 used)
{
    // An increment of 0 reads the current value. If it is 10 and 25 keys were used, the generator
    // moves by 15 to 25, and the program's next key is 26. A generator that is already further
    // stays where it is.
    const qint64 now = fb::genId(tr, name, 0);
    if (used > now)
        fb::genId(tr, name, used - now);
}

QString phoneOf(Random& r, const City& city)
{
    // The city's area code starts the number; an exchange of three or four digits and four padded
    // digits follow.
    const QString area = QString::fromUtf16(city.area);
    // Seoul has four-digit exchanges more often than the provinces.
    const bool four = r.percent(area == QStringLiteral("02") ? 70 : 50);
    const qint64 exchange = four ? r.between(2000, 9999) : r.between(200, 999);
    return area + u'-' + QString::number(exchange) + u'-' + pad(r.below(10000), 4);
}

QString addressLine1(Random& r, const City& city)
{
    // City, a district among its six, a road and a house number from 1 to 300.
    return QString::fromUtf16(city.name) + u' ' + QString::fromUtf16(city.districts[size_t(r.below(6))]) + u' '
        + pickText(r, kRoads) + u' ' + QString::number(r.between(1, 300));
}

QString addressLine2(Random& r)
{
    // Four equal cases, one of them empty. In the first, a floor times 100 plus a unit, such as 12
    // and 3, gives unit 1203.
    switch (r.below(4)) {
    case 0: return QStringLiteral("%1동 %2호").arg(r.between(101, 120)).arg(r.between(1, 25) * 100 + r.between(1, 6));
    case 1: return QStringLiteral("%1층").arg(r.between(1, 5));
    case 2: return QStringLiteral("%1호").arg(r.between(101, 505));
    default: return QString();
    }
}

// Padded to five digits, so Seoul's 1000..8999 become "01000".."08999".
QString zipOf(Random& r, const City& city) { return pad(r.between(city.zipFrom, city.zipTo), 5); }

// A valid business registration number "123-45-67890".
QString bizNo(Random& r)
{
    // Nine digits are drawn, the check digit from BizNoCheckDigit makes ten, and the result is
    // split 3-2-5.
    QString digits;
    for (int i = 0; i < 9; ++i)
        digits += QChar(u'0' + int(r.below(10)));
    digits[0] = QChar(u'0' + int(r.between(1, 9)));   // drawn last, so a seed keeps its shop
    digits += QChar(u'0' + BizNoCheckDigit(digits));
    return digits.left(3) + u'-' + digits.mid(3, 2) + u'-' + digits.mid(5);
}

// A birthday or anniversary that every year can form: lunar days stay below 30, solar dates off 29 February.
QDate formable(QDate d, bool lunar)
{
    // Lunar day 30 becomes 29; solar 29 February becomes 28 February.
    if (lunar && d.day() > 29)
        return QDate(d.year(), d.month(), 29);
    if (!lunar && d.month() == 2 && d.day() == 29)
        return QDate(d.year(), 2, 28);
    return d;
}


// ---------------------------------------------------------------------------------------------

struct Aborted {};   // another writer failed; this one stops

// What the sales history leaves behind: the customers' running figures and the codes used per day.
struct SalesState {
    // Indexed by customer number; slot 0 collects nothing, since walk-in buyers have no figures.
    std::vector<CustomerFigures> figures;
    // One counter per calendar day, the last sequence number used that day.
    std::vector<qint32> codesPerDay;
    // Every sale line of the walk, whether it is stored or not.
    qint64 lines = 0;
};

// The statements that store the sales and their lines, either or both.
struct SalesInserts {
    // A null pointer means that the pass does not write that table.
    std::unique_ptr<BlockInsert> head, line;
    SalesInserts(fb::Transaction& tr, bool headers, bool lines);
    void flush();
};

// A non-unique index switched off while its table fills and built again afterwards.
struct IndexName {
    // Table and index names as read from RDB$INDICES, trimmed.
    QString table, name;
};

// Runs the whole fill. The prelude fills groups_, goods_, activeGoods_, customerGroup_ and
// history_ on the caller's lane before any other thread starts. The later jobs only read those
// vectors. Each job writes through the transaction it is given, and the atomic counters and abort_
// are the only state that writers share while they run.
class Generator {
public:
    // progress_ keeps a reference to the caller's function, so that function must outlive the
    // generator, as it does in GenerateShop. The constructing thread is recorded as the one that
    // reports progress.
    Generator(fb::Attachment& db, const ShopSize& size, const std::function<void(const QString&)>& progress)
        : db_(db), size_(size), progress_(progress), cal_(size.lastDay, size.years), mainThread_(std::this_thread::get_id())
    {
    }

    ShopStats run();

private:
    using Job = std::function<void(fb::Transaction&)>;

    void groups(fb::Transaction& tr);
    void goods(fb::Transaction& tr);
    void suppliers(fb::Transaction& tr);
    // One walk through the sales history; the same seed gives the same walk, so it can run more than
    // once: for the figures alone, and again for the rows of either table.
    void salesPass(SalesState& st, BlockInsert* head, BlockInsert* line);
    // Customers of the chunks [from, to).
    void customers(fb::Transaction& tr, qint64 fromChunk, qint64 toChunk);
    void purchases(fb::Transaction& tr);
    void counters(fb::Transaction& tr);
    void moveGenerators();
    void switchStockTriggers(bool on);

    int connectionsToUse() const;
    std::vector<IndexName> switchOffIndexes();
    // Runs each lane's jobs in a transaction of its own, lane 0 on `db` in this thread and the others
    // on `extra` attachments in threads of their own; commits all when all succeeded, else rolls all
    // back and throws the first error.
    void runLanes(std::vector<std::vector<Job>>& lanes, std::vector<std::unique_ptr<fb::Attachment>>& extra,
                  const Job& prelude = {});
    void rebuildIndexes(const std::vector<IndexName>& indexes, std::vector<std::unique_ptr<fb::Attachment>>& extra);

    // Progress: counted by every writer, reported from the calling thread only.
    void counted(std::atomic<qint64>& counter, qint64 n = 1)
    {
        // Relaxed increments suffice because the counters only feed progress lines. Writer threads
        // only count, so progress_ is only ever called from the constructing thread.
        counter.fetch_add(n, std::memory_order_relaxed);
        if (std::this_thread::get_id() == mainThread_)
            report();
    }
    void stopIfAborted() const
    {
        // Checked only at chunk and block boundaries, so a writer stops within 1024 sales or one
        // customer chunk of another's failure.
        if (abort_.load(std::memory_order_relaxed))
            throw Aborted{};
    }
    void report();

    fb::Attachment& db_;
    ShopSize size_;
    // Only a reference; see the constructor.
    const std::function<void(const QString&)>& progress_;
    Calendar cal_;
    // Filled as the jobs finish. run returns it, and rebuildIndexes and moveGenerators read its
    // counts.
    ShopStats stats_;
    std::thread::id mainThread_;
    std::atomic<bool> abort_{false};
    std::atomic<qint64> salesDone_{0}, customersDone_{0}, purchasesDone_{0};
    // What report last printed; touched by the reporting thread only.
    qint64 salesShown_ = 0, customersShown_ = 0, purchasesShown_ = 0;

    std::vector<Group> groups_;
    std::vector<Goods> goods_;
    std::vector<qint32> activeGoods_;     // indexes into goods_ of goods in use
    std::vector<quint8> customerGroup_;   // index into groups_ + 1; 0: no group
    SalesState history_;                  // after the first walk through the sales
    // Filled by purchases, then read by counters in the same job.
    std::vector<qint32> buyCodesPerDay_;
};

void Generator::report()
{
    // Without a callback, nothing is reported.
    if (!progress_)
        return;
    auto one = [&](const char* what, const std::atomic<qint64>& counter, qint64& shown, qint64 total) {
        const qint64 done = counter.load(std::memory_order_relaxed);
        // A line appears only when the count crosses a multiple of 100000, or when it is complete.
        // With 200000 shown, 250000 done stays silent; 300123 done shows 300000; and reaching the
        // total shows the exact figure.
        if (done == shown || (done / 100000 == shown / 100000 && done != total))
            return;
        shown = done == total ? done : done / 100000 * 100000;
        progress_(QStringLiteral("%1 %2/%3").arg(QLatin1String(what)).arg(shown).arg(total));
    };
    one("sales", salesDone_, salesShown_, size_.sales);
    one("customers", customersDone_, customersShown_, size_.customers);
    // The purchase total comes from stats_, because it is 0 when there are no suppliers.
    one("purchases", purchasesDone_, purchasesShown_, stats_.purchases);
}

void Generator::groups(fb::Transaction& tr)
{
    // Stream 1 holds the rates of the groups past the fixed table, so other streams do not depend
    // on how many groups there are.
    Random r(size_.seed, 1);
    BlockInsert ins(tr, "TB_CUSTOMERGROUP",
                    {{"CUSTGROUPIDNO", "INTEGER"}, {"CUSTGROUPNAME", "VARCHAR(50)"}, {"CUSTGROUPCASH", "DOUBLE PRECISION"},
                     {"CUSTGROUPCREDIT", "DOUBLE PRECISION"}, {"CUSTGROUPETC", "DOUBLE PRECISION"},
                     {"CUSTGROUPDC", "DOUBLE PRECISION"}, {"CUSTGROUPPREPAID", "DOUBLE PRECISION"},
                     {"CUSTGROUPDANGA", "INTEGER"}, {"CUSTGROUPYN", "SMALLINT"}},
                    10);
    // The first groups take the fixed terms of kGroups; any beyond them draw rates, discounts and
    // tiers.
    for (int g = 0; g < size_.groups; ++g) {
        Group grp;
        grp.id = g + 1;
        QString name;
        if (g < count(kGroups)) {
            const GroupTerms& t = kGroups[g];
            name = QString::fromUtf16(t.name);
            grp.terms.CashRate = t.cash;
            grp.terms.CreditcardRate = t.card;
            grp.terms.EtcRate = t.etc;
            grp.terms.DcRate = t.dc;
            grp.terms.PrePaidRate = t.prepaid;
            grp.terms.DangaType = quint16(t.tier);
        } else {
            name = QStringLiteral("그룹%1").arg(g + 1);
            // Rates with at most two decimals, as typed into the group window.
            grp.terms.CashRate = double(r.between(0, 500)) / 100;
            grp.terms.CreditcardRate = double(r.between(0, 300)) / 100;
            grp.terms.EtcRate = double(r.between(0, 200)) / 100;
            // The repeated 0 makes no discount twice as likely as each other choice; 100 repeats
            // the same way below.
            grp.terms.DcRate = double(r.pick({0, 0, 3, 5, 10}));
            grp.terms.PrePaidRate = double(r.pick({100, 100, 105, 110}));
            grp.terms.DangaType = quint16(r.between(1, 3));
        }
        ins[0].setInt(grp.id);
        ins[1].setString(name);
        ins[2].setDouble(grp.terms.CashRate);
        ins[3].setDouble(grp.terms.CreditcardRate);
        ins[4].setDouble(grp.terms.EtcRate);
        ins[5].setDouble(grp.terms.DcRate);
        ins[6].setDouble(grp.terms.PrePaidRate);
        ins[7].setInt(grp.terms.DangaType);
        // A retired group among many: its customers keep its terms.
        ins[8].setInt(g >= 8 && g % 8 == 7 ? 1 : 0);
        ins.endRow();
        groups_.push_back(grp);
    }
    // Stores the last partial block of groups.
    ins.flush();
    stats_.groups = size_.groups;

    // Which group each customer is in, drawn first because the sales need the terms.
    Random c(size_.seed, 2);
    // Sized customers + 1, so the customer number is the index; slot 0 stays unused.
    customerGroup_.assign(size_t(size_.customers + 1), 0);
    int shareTotal = 0;
    std::vector<int> shares;
    for (int g = 0; g < size_.groups; ++g) {
        // Groups past the fixed table weigh 20 each.
        shares.push_back(g < count(kGroups) ? kGroups[g].share : 20);
        shareTotal += shares.back();
    }
    // The one-in-a-hundred draw is made for every customer, but nothing is drawn at all when there
    // are no groups.
    for (qint64 i = 1; i <= size_.customers; ++i) {
        // A few customers without a group (tier 1, no discount, no points).
        if (size_.groups == 0 || c.percent(1))
            continue;
        // Walks the cumulative shares. With the seven fixed groups the total is 1060, and x = 850
        // leaves 250 after the first group and 50 after the second; 50 is below 100, so g = 2 and
        // the customer stores 3.
        qint64 x = c.below(shareTotal);
        int g = 0;
        while (x >= shares[size_t(g)]) {
            x -= shares[size_t(g)];
            ++g;
        }
        // The run checks allow at most 255 groups, so g + 1 fits in a byte.
        customerGroup_[size_t(i)] = quint8(g + 1);
    }
}

void Generator::goods(fb::Transaction& tr)
{
    // Stream 3 holds every choice about goods, so the goods list repeats for a seed.
    Random r(size_.seed, 3);
    BlockInsert ins(tr, "TB_GOODSCODE",
                    {{"GDIDNO", "INTEGER"}, {"GOODSNAME", "VARCHAR(60)"}, {"GDBARCODE", "VARCHAR(30)"},
                     {"GDSPEC", "VARCHAR(60)"}, {"GDINPAY", "NUMERIC(18,4)"}, {"GDOUTPAY1", "NUMERIC(18,4)"},
                     {"GDOUTPAY2", "NUMERIC(18,4)"}, {"GDOUTPAY3", "NUMERIC(18,4)"}, {"GDINITQTY", "INTEGER"},
                     {"GDUYN", "SMALLINT"}, {"AUTOBARCODE", "SMALLINT"}},
                    50);
    for (qint64 i = 1; i <= size_.goods; ++i) {
        const GoodsKind& kind = r.pick(kGoodsKinds);
        const int spec = int(r.below(3));
        Goods g;
        g.id = qint32(i);
        // Bigger packs cost more.
        const qint64 lo = kind.priceFrom + (kind.priceTo - kind.priceFrom) * spec / 3;
        const qint64 hi = kind.priceFrom + (kind.priceTo - kind.priceFrom) * (spec + 1) / 3;
        // Purchase prices fall in 10-won steps.
        g.inPay = r.won(lo, hi, 10);
        // A markup of 130% to 180%, rounded up to 100 won: 8730 at 150% is 13095, and (13095 + 99)
        // / 100 * 100 gives 13100.
        const qint64 out1 = (g.inPay.won() * r.between(130, 180) / 100 + 99) / 100 * 100;
        // Tiers 2 and 3 are 95% and 90% of tier 1, rounded down to 10 won: 13100 gives 12440 and
        // 11790.
        g.outPay = {Money::fromWon(out1), Money::fromWon(out1 * 95 / 1000 * 10), Money::fromWon(out1 * 90 / 1000 * 10)};
        // About 3 in 100 goods are out of use; sales never pick them, but purchases still may.
        g.inUse = !r.percent(3);
        const bool auto_ = r.percent(70);
        // The program's own barcodes are "880" + the goods number; makers' codes here start "8801" and
        // are scattered over the goods numbers, so no two goods share one.
        const QString barcode = auto_ ? AppendCheckDigit(QStringLiteral("880") + pad(i, 9))
                                      : AppendCheckDigit(QStringLiteral("8801") + pad(scatter(i, 7919, 1234567, 100000000), 8));
        QString name = pickText(r, kGoodsPrefixes) + QString::fromUtf16(kind.name);
        ins[0].setInt(g.id);
        ins[1].setString(name);
        ins[2].setString(barcode);
        ins[3].setString(QString::fromUtf16(kind.specs[size_t(spec)]));
        ins[4].setMoney(g.inPay);
        ins[5].setMoney(g.outPay[0]);
        ins[6].setMoney(g.outPay[1]);
        ins[7].setMoney(g.outPay[2]);
        // The opening quantity is 0 to 200 in steps of 10.
        ins[8].setInt(int(r.between(0, 20) * 10));
        // GDUYN holds 0 for goods in use and 1 for those out of use.
        ins[9].setInt(g.inUse ? 0 : 1);
        ins[10].setInt(auto_ ? 1 : 0);
        ins.endRow();
        // activeGoods_ holds positions in goods_, not goods numbers.
        if (g.inUse)
            activeGoods_.push_back(qint32(goods_.size()));
        goods_.push_back(g);
    }
    ins.flush();
    stats_.goods = size_.goods;
}

void Generator::suppliers(fb::Transaction& tr)
{
    // Stream 4 is for suppliers; their names and mobiles come from GeneratedName and
    // GeneratedMobile instead.
    Random r(size_.seed, 4);
    BlockInsert ins(tr, "TB_COMPANY",
                    {{"COMPANYIDNO", "INTEGER"}, {"SANGHO", "VARCHAR(40)"}, {"SANO", "VARCHAR(20)"}, {"UPTAE", "VARCHAR(20)"},
                     {"JONGMOK", "VARCHAR(20)"}, {"CEONAME", "VARCHAR(10)"}, {"ZIPCODE", "VARCHAR(10)"},
                     {"JUSO1", "VARCHAR(60)"}, {"JUSO2", "VARCHAR(30)"}, {"TEL", "VARCHAR(20)"}, {"FAX", "VARCHAR(20)"},
                     {"HP1", "VARCHAR(20)"}, {"EMAIL1", "VARCHAR(40)"}, {"CDAMDANG", "VARCHAR(10)"}, {"HP2", "VARCHAR(20)"},
                     {"EMAIL2", "VARCHAR(40)"}, {"ONLINENO", "VARCHAR(30)"}, {"BANKNAME", "VARCHAR(20)"},
                     {"ONLINENAME", "VARCHAR(10)"}, {"MEMO1", "VARCHAR(40)"}},
                    20);
    // Supplier people are drawn from the customer names far beyond any customer row.
    const qint64 people = kMobileRange - 1000;
    for (int i = 1; i <= size_.suppliers; ++i) {
        const City& city = r.pick(kCities);
        // The CEO takes an even offset and the contact an odd one, so no two supplier people share
        // an index. These stay above every customer number while there are fewer than about 36
        // million suppliers.
        const QString ceo = GeneratedName(people - 2 * i);
        const QString contact = GeneratedName(people - 2 * i - 1);
        QString sangho = pickText(r, kSupplierWords) + pickText(r, kSupplierKinds);
        // About four in ten names carry the "(주)" prefix.
        if (r.percent(40))
            sangho = QStringLiteral("(주)") + sangho;
        ins[0].setInt(i);
        ins[1].setString(sangho);
        ins[2].setString(bizNo(r));
        ins[3].setString(pickText(r, kUptae));
        ins[4].setString(pickText(r, kJongmok));
        ins[5].setString(ceo);
        ins[6].setString(zipOf(r, city));
        ins[7].setString(addressLine1(r, city));
        ins[8].setString(addressLine2(r));
        ins[9].setString(phoneOf(r, city));
        ins[10].setString(phoneOf(r, city));
        ins[11].setString(GeneratedMobile(people - 2 * i));
        // The supplier number in the local part keeps each address distinct.
        ins[12].setString(QStringLiteral("ceo%1@%2").arg(i).arg(QLatin1String(r.pick(kMailDomains))));
        ins[13].setString(contact);
        ins[14].setString(GeneratedMobile(people - 2 * i - 1));
        ins[15].setString(QStringLiteral("order%1@%2").arg(i).arg(QLatin1String(r.pick(kMailDomains))));
        // An account number of 3, 6 and 5 padded digits.
        ins[16].setString(QStringLiteral("%1-%2-%3").arg(pad(r.below(1000), 3), pad(r.below(1000000), 6), pad(r.below(100000), 5)));
        ins[17].setString(pickText(r, kBanks));
        // The account holder is the CEO.
        ins[18].setString(ceo);
        ins[19].setString(r.percent(20) ? QStringLiteral("월말 결제") : QString());
        ins.endRow();
    }
    ins.flush();
    stats_.suppliers = size_.suppliers;
}

SalesInserts::SalesInserts(fb::Transaction& tr, bool headers, bool lines)
{
    const std::vector<Column> headColumns = {
        {"SALESIDNO", "INTEGER"},       {"SALECODE", "VARCHAR(20)"},    {"SCUSTIDNO", "INTEGER"},
        {"SGJONG", "VARCHAR(10)"},      {"SDATETIME", "TIMESTAMP"},     {"SYOIL", "VARCHAR(2)"},
        {"SSALEPAY", "NUMERIC(18,4)"},  {"SCASHPAY", "NUMERIC(18,4)"},  {"SCARDPAY", "NUMERIC(18,4)"},
        {"SETCPAY", "NUMERIC(18,4)"},   {"SUSEPOINT", "NUMERIC(18,4)"}, {"SMIPAY", "NUMERIC(18,4)"},
        {"SBONUSPOINT", "NUMERIC(18,4)"}, {"SBIGO", "VARCHAR(20)"},     {"SDAMDANG", "VARCHAR(10)"},
        {"SITEMS", "INTEGER"}};
    const std::vector<Column> lineColumns = {
        {"SDIDNO", "INTEGER"}, {"SDCODE", "VARCHAR(20)"},     {"SDGDCODE", "INTEGER"},
        {"SDANGA", "NUMERIC(18,4)"}, {"SDQTY", "INTEGER"},    {"SDSALEPAY", "NUMERIC(18,4)"},
        {"SDBIGO", "VARCHAR(2)"},    {"SDCUSTIDNO", "INTEGER"}, {"SDINDX", "INTEGER"}};
    if (headers)
        head = std::make_unique<BlockInsert>(tr, "TB_SALES", headColumns, 40);
    if (lines)
        line = std::make_unique<BlockInsert>(tr, "TB_SALES_DETAIL", lineColumns, 80);
}

void SalesInserts::flush()
{
    if (head)
        head->flush();
    if (line)
        line->flush();
}

// Every pass builds the same stream 5 from the seed, and nothing that depends on head or line
// draws from r, so each pass makes the same choices in the same order. That is why the figures of
// the first pass match the rows of the later ones.
void Generator::salesPass(SalesState& st, BlockInsert* head, BlockInsert* line)
{
    Random r(size_.seed, 5);
    // The figures start again with every pass; the rows of a writing pass match history_ from the
    // prelude's walk.
    st.figures.assign(size_t(size_.customers + 1), CustomerFigures{});
    st.codesPerDay.assign(size_t(cal_.days), 0);
    st.lines = 0;
    const TCustInfo walkIn;   // tier 1, no discount, no points
    // Line counts run from 1 to 2L - 1, so their mean is L: with L = 3, from 1 to 5.
    const int maxLines = std::max(1, 2 * size_.linesPerSale - 1);

    for (qint64 i = 0; i < size_.sales; ++i) {
        // Checks abort_ every 1024 sales, not on every row.
        if (i % 1024 == 0)
            stopIfAborted();
        const QDateTime when = cal_.when(i, size_.sales);
        const QDate day = when.date();
        const qint64 dayIndex = cal_.dayOf(i, size_.sales);
        // Some buyers are not registered; the rest are customers, a few of whom come often.
        const qint32 custNo = size_.customers == 0 || r.percent(8) ? 0 : qint32(1 + r.skewed(size_.customers));
        const int g = custNo ? customerGroup_[size_t(custNo)] : 0;
        // Walk-ins and customers without a group share the default terms.
        const TCustInfo& terms = g ? groups_[size_t(g - 1)].terms : walkIn;
        CustomerFigures* f = custNo ? &st.figures[size_t(custNo)] : nullptr;

        EntryKind kind;
        const qint64 k = r.below(100);
        // k below 62 is a sale, 62 to 76 a quick sale, 77 to 91 a payment and 92 to 99 a prepaid
        // deposit. Walk-ins with k of 77 or more get a sale, and customers who owe nothing get a
        // sale in place of a payment.
        if (k < 62 || (!f && k >= 77))
            kind = EntryKind::Sale;
        else if (k < 77)
            kind = EntryKind::QuickSale;
        else if (k < 92)
            kind = f->misu > Money() ? EntryKind::Payment : EntryKind::Sale;
        else
            kind = EntryKind::Prepaid;
        // A sale needs goods in use; without any, it becomes a quick sale.
        if (kind == EntryKind::Sale && activeGoods_.empty())
            kind = EntryKind::QuickSale;

        QVector<TSaleLine> lines;
        TPayInfo pay;
        QString memo;
        if (kind == EntryKind::Sale || kind == EntryKind::QuickSale) {
            Money total;
            if (kind == EntryKind::Sale) {
                const int n = int(r.between(1, maxLines));
                for (int l = 0; l < n; ++l) {
                    // Early goods in activeGoods_ sell most often.
                    const Goods& goods = goods_[size_t(activeGoods_[size_t(r.skewed(qint64(activeGoods_.size())))])];
                    TSaleLine sl;
                    sl.gCode = goods.id;
                    // Tier 2 or 3 is used as given; any other value, 0 included, falls back to
                    // tier 1, the first selling price.
                    const int tier = terms.DangaType == 2 || terms.DangaType == 3 ? terms.DangaType : 1;
                    sl.Danga = DiscountedUnitPrice(goods.outPay[size_t(tier - 1)], terms.DcRate);
                    // Three in four lines are for one piece, the rest for 2 to 5.
                    sl.Qty = qint32(r.percent(75) ? 1 : r.between(2, 5));
                    lines << sl;
                }
                total = SaleTotal(lines);
            } else {
                // A quick sale has no lines, only an amount of 1000 to 150000 in 500-won steps.
                total = r.won(1000, 150000, 500);
                memo = pickText(r, kQuickMemos);
            }
            // For customers, how below 12 gives a mixed payment; 12 to 14 pays in points when they
            // cover the total. Any other value gives a card below 60, cash below 97 and the third
            // kind above that.
            const qint64 how = r.below(100);
            if (f && how < 12) {
                // Mixed: some points when there are any, part left unpaid, the rest by card and cash.
                Money use = f->points > Money() && r.percent(50)
                                ? std::min(f->points.truncToWon(), Money::fromWon(total.won() * r.between(1, 5) / 10))
                                : Money();
                const Money rest = total - use;
                // The unpaid part is 0% to 50% of the rest, rounded down to 100 won: 12345 won at
                // 30% is 3703, which becomes 3700.
                const Money mi = Money::fromWon(rest.won() * r.between(0, 5) / 10 / 100 * 100);
                // The card takes 0 to 10 tenths of what is left after the unpaid part; cash takes
                // the remainder, so points, unpaid part, card and cash add up to the total.
                const Money card = Money::fromWon((rest - mi).won() * r.between(0, 10) / 10);
                pay = MixedPayment(total, rest - mi - card, card, Money(), use, mi, terms);
            } else if (f && how < 15 && f->points >= total) {
                pay = OneKindPayment(total, PayKind::Points, terms);
            } else {
                pay = OneKindPayment(total, how < 60 ? PayKind::Card : how < 97 ? PayKind::Cash : PayKind::Etc, terms);
            }
        } else if (kind == EntryKind::Payment) {
            // This branch is only chosen while the customer owes something.
            const Money owed = f->misu;
            // The whole balance, or a round part of it; never more than is owed.
            const Money part = Money::fromWon(owed.won() * r.between(2, 8) / 10 / 1000 * 1000);
            const Money amount = r.percent(60) || part.isZero() ? owed : part;
            // The amount goes to the first or the second payment argument, with equal chance.
            pay = r.percent(50) ? BalancePayment(Money(), amount, Money(), Money(), terms)
                                : BalancePayment(amount, Money(), Money(), Money(), terms);
            memo = pickText(r, kPayMemos);
        } else {
            // Deposits of 10000 to 300000 in steps of 10000.
            const Money amount = r.won(10000, 300000, 10000);
            pay = r.percent(50) ? PrepaidDeposit(Money(), amount, Money(), terms) : PrepaidDeposit(amount, Money(), Money(), terms);
            memo = pickText(r, kPrepaidMemos);
        }

        // What the posting stores: whole won of each part, sales only with a sale amount, deposits
        // without points spent or a balance change.
        const bool sale = kind == EntryKind::Sale || kind == EntryKind::QuickSale;
        const Money salePay = sale ? pay.Salepay.roundToWon() : Money();
        const Money cash = pay.CashPay.roundToWon(), card = pay.CardPay.roundToWon(), etc = pay.EtcPay.roundToWon();
        const Money bonus = pay.BonusPoint.roundToWon();
        const Money use = kind == EntryKind::Prepaid ? Money() : pay.UsePoint.roundToWon();
        const Money mi = kind == EntryKind::Prepaid ? Money() : pay.MiPay.roundToWon();

        // Sequence numbers count per day across every kind of entry, so they also fill the day
        // counters.
        const qint32 seq = ++st.codesPerDay[size_t(dayIndex)];
        check(seq <= kMaxCodesPerDay, "more sales on one day than sales codes");
        // The prelude's walk stores nothing, so it builds no codes.
        const QString code = head || line ? cal_.codePrefix[size_t(dayIndex)] + pad(seq, 6) : QString();
        // The staff is drawn on every pass, even without headers, to keep the stream aligned.
        const QString staff = QString::fromUtf16(kStaff[r.below(count(kStaff))]);
        if (head) {
            BlockInsert& h = *head;
            // Sale numbers run from 1 to the sales count, as moveGenerators assumes.
            h[0].setInt(qint32(i + 1));
            h[1].setString(code);
            h[2].setInt(custNo);
            h[3].setString(EntryKindText(kind));
            h[4].setDateTime(when);
            h[5].setString(cal_.weekday[size_t(dayIndex)]);
            h[6].setMoney(salePay);
            h[7].setMoney(cash);
            h[8].setMoney(card);
            h[9].setMoney(etc);
            h[10].setMoney(use);
            h[11].setMoney(mi);
            h[12].setMoney(bonus);
            h[13].setString(memo);
            h[14].setString(staff);
            // Only a sale with goods counts its lines; other kinds store 0.
            h[15].setInt(kind == EntryKind::Sale ? qint32(lines.size()) : 0);
            h.endRow();
            // Only the header pass counts, so every sale is counted once in the progress, even
            // with a separate lines pass.
            counted(salesDone_);
        }
        for (int l = 0; l < lines.size(); ++l) {
            // Line numbers run on across all sales and in every pass, so separate passes give the
            // same line numbers, and history_.lines is the largest.
            ++st.lines;
            if (!line)
                continue;
            BlockInsert& d = *line;
            d[0].setInt(qint32(st.lines));
            d[1].setString(code);
            d[2].setInt(lines[l].gCode);
            d[3].setMoney(lines[l].Danga.roundToWon());
            d[4].setInt(lines[l].Qty);
            d[5].setMoney(lines[l].SUMPAY().roundToWon());
            d[6].setString(QString());
            d[7].setInt(custNo);
            d[8].setInt(l + 1);
            d.endRow();
        }

        // Payments and deposits also move the dates and balances; only sales count as orders.
        if (f) {
            f->total += salePay;
            f->misu += mi;
            f->points += bonus - use;
            f->orders += sale ? 1 : 0;
            const qint32 jd = qint32(day.toJulianDay());
            // The first entry sets firstDay, and since rows go in day order, the last one leaves
            // lastDay.
            if (f->firstDay == 0)
                f->firstDay = jd;
            f->lastDay = jd;
        }
    }
}

void Generator::customers(fb::Transaction& tr, qint64 fromChunk, qint64 toChunk)
{
    BlockInsert ins(tr, "TB_CUSTOMER",
                    {{"CUSTOMERIDNO", "INTEGER"},  {"GROUPIDNO", "INTEGER"},     {"CARDNO", "VARCHAR(20)"},
                     {"CUSTNAME", "VARCHAR(10)"},  {"HOMETEL", "VARCHAR(20)"},   {"HP", "VARCHAR(20)"},
                     {"HOMEZIPCODE", "VARCHAR(10)"}, {"HOMEJUSO1", "VARCHAR(60)"}, {"HOMEJUSO2", "VARCHAR(30)"},
                     {"OFFICENAME", "VARCHAR(20)"}, {"OFFPOSITION", "VARCHAR(10)"}, {"OFFICETEL", "VARCHAR(20)"},
                     {"OFFICEEX", "VARCHAR(10)"},  {"OFFICEZIPCODE", "VARCHAR(10)"}, {"OFFICEJUSO1", "VARCHAR(60)"},
                     {"OFFICEJUSO2", "VARCHAR(30)"}, {"CARNUMBER", "VARCHAR(20)"}, {"BIRTHDAY", "TIMESTAMP"},
                     {"MARRYDAY", "TIMESTAMP"},    {"BSL", "VARCHAR(4)"},        {"MSL", "VARCHAR(4)"},
                     {"YBIRTHDAY", "TIMESTAMP"},   {"YMARRYDAY", "TIMESTAMP"},   {"NAI", "INTEGER"},
                     {"FM", "VARCHAR(4)"},         {"TOTAMOUNT", "NUMERIC(18,4)"}, {"MISUPAY", "NUMERIC(18,4)"},
                     {"BONUSPOINT", "NUMERIC(18,4)"}, {"ORDCNT", "INTEGER"},     {"REGDATE", "TIMESTAMP"},
                     {"LASTORDER", "TIMESTAMP"},   {"EMAIL", "VARCHAR(40)"},     {"DMSMS", "SMALLINT"},
                     {"DMEMAIL", "SMALLINT"},      {"DMPOST", "SMALLINT"},       {"DMTO", "INTEGER"},
                     {"MEMO1", "VARCHAR(30)"},     {"DORMANCY", "SMALLINT"},     {"LOGIN", "VARCHAR(20)"},
                     {"DORMTIME", "TIMESTAMP"}},
                    24);
    const QString solar = QString::fromUtf16(kSolarMark), lunar = QString::fromUtf16(kLunarMark);
    const int thisYear = size_.lastDay.year();
    const qint64 historyDays = cal_.days;
    // The last chunk of all ends at the customer count, not at a chunk boundary.
    const qint64 last = std::min(size_.customers, toChunk * kChunk);
    std::unique_ptr<Random> chunk;
    // Chunk k holds customers k * 4096 + 1 to (k + 1) * 4096.
    for (qint64 i = fromChunk * kChunk + 1; i <= last; ++i) {
        // Every chunk of customers draws from a stream of its own, whichever writer makes it.
        if ((i - 1) % kChunk == 0) {
            stopIfAborted();
            // The stream's part is the chunk number, so any split of the chunks among writers
            // gives the same rows.
            chunk = std::make_unique<Random>(size_.seed, 6, quint32((i - 1) / kChunk));
        }
        Random& r = *chunk;
        // Filled by the prelude before any writer thread started, so it is only read here.
        const CustomerFigures& f = history_.figures[size_t(i)];
        const City& home = r.pick(kCities);
        const bool male = r.percent(45);
        // c walks the columns in the order of the list above; every branch must advance it by the
        // same count.
        int c = 0;
        ins[c++].setInt(qint32(i));
        // A customer without a group gets a NULL group.
        if (customerGroup_[size_t(i)])
            ins[c++].setInt(groups_[size_t(customerGroup_[size_t(i)] - 1)].id);
        else
            ins[c++].setNull();
        // Card number, name and mobile come from the customer number alone, not from the stream.
        ins[c++].setString(GeneratedCardNo(i));
        ins[c++].setString(GeneratedName(i));
        ins[c++].setString(r.percent(55) ? phoneOf(r, home) : QString());
        ins[c++].setString(GeneratedMobile(i));
        const bool hasHome = r.percent(80);
        ins[c++].setString(hasHome ? zipOf(r, home) : QString());
        ins[c++].setString(hasHome ? addressLine1(r, home) : QString());
        ins[c++].setString(hasHome ? addressLine2(r) : QString());
        const bool hasOffice = r.percent(30);
        // The office branch fills seven columns and the other branch seven empty ones, so the
        // columns after it stay aligned.
        if (hasOffice) {
            const City& office = r.percent(70) ? home : r.pick(kCities);
            ins[c++].setString(pickText(r, kWorkplaces));
            ins[c++].setString(pickText(r, kPositions));
            ins[c++].setString(phoneOf(r, office));
            ins[c++].setString(r.percent(50) ? QString::number(r.between(100, 999)) : QString());
            ins[c++].setString(zipOf(r, office));
            ins[c++].setString(addressLine1(r, office));
            ins[c++].setString(addressLine2(r));
        } else {
            for (int k = 0; k < 7; ++k)
                ins[c++].setString(QString());
        }
        // A car number of 10 to 399, one letter and four digits, for about a third of the
        // customers.
        ins[c++].setString(r.percent(35) ? QStringLiteral("%1%2%3")
                                               .arg(r.between(10, 399))
                                               .arg(pickText(r, kCarLetters))
                                               .arg(pad(r.between(1000, 9999), 4))
                                         : QString());
        // Born 18 to 80 years before the last day; lunar birthdays are common among the older.
        const QDate birthday0 = size_.lastDay.addDays(-r.between(18 * 365, 80 * 365));
        // Customers born before 1970 are lunar-born about 45 in 100 times, the younger ones 15 in
        // 100.
        const bool birthLunar = r.percent(birthday0.year() < 1970 ? 45 : 15);
        const QDate birthday = formable(birthday0, birthLunar);
        // Only customers born more than 20 years before the last year can be married.
        const bool married = r.percent(35) && birthday.year() + 20 < size_.lastDay.year();
        // The wedding falls 20 to 35 years and up to 364 days after birth; the min below keeps it
        // from passing the last day.
        const QDate marry0 = married ? birthday.addYears(int(r.between(20, 35))).addDays(r.below(365)) : QDate();
        const bool marryLunar = married && r.percent(15);
        const QDate marryday = married ? formable(std::min(marry0, size_.lastDay), marryLunar) : QDate();
        ins[c++].setDateTime(midnight(birthday));
        ins[c++].setDateTime(married ? midnight(marryday) : QDateTime());
        ins[c++].setString(birthLunar ? lunar : solar);
        ins[c++].setString(married ? (marryLunar ? lunar : solar) : QString());
        // This year's date of the birthday, by lunar or solar reckoning, for the year of the last
        // day.
        ins[c++].setDateTime(midnight(ThisYearsDate(birthday, birthLunar ? Reckoning::Lunar : Reckoning::Solar, thisYear)));
        ins[c++].setDateTime(married ? midnight(ThisYearsDate(marryday, marryLunar ? Reckoning::Lunar : Reckoning::Solar, thisYear))
                                     : QDateTime());
        // The age on the last day of the history.
        ins[c++].setInt(AgeOn(birthday, size_.lastDay));
        ins[c++].setString(male ? QStringLiteral("남") : QStringLiteral("여"));
        ins[c++].setMoney(f.total);
        ins[c++].setMoney(f.misu);
        ins[c++].setMoney(f.points);
        ins[c++].setInt(f.orders);
        // Registered some time before the history began or during it, never after the first visit.
        QDate reg = cal_.first.addDays(r.between(-365, historyDays - 1));
        if (f.firstDay && reg.toJulianDay() > f.firstDay)
            reg = QDate::fromJulianDay(f.firstDay);
        // A registration time between 09:00:00 and 20:59:59.
        const QDateTime regTime = stamp(reg, QTime(int(r.between(9, 20)), int(r.below(60)), int(r.below(60))));
        ins[c++].setDateTime(regTime);
        // The program sets the last purchase to the registration day and moves it forward with every entry.
        ins[c++].setDateTime(midnight(f.lastDay ? QDate::fromJulianDay(f.lastDay) : reg));
        // The customer number between name and domain keeps each address distinct.
        ins[c++].setString(r.percent(40) ? QStringLiteral("%1%2@%3")
                                               .arg(QLatin1String(r.pick(kMailNames)))
                                               .arg(i)
                                               .arg(QLatin1String(r.pick(kMailDomains)))
                                         : QString());
        ins[c++].setInt(r.percent(10) ? 1 : 0);
        ins[c++].setInt(r.percent(20) ? 1 : 0);
        ins[c++].setInt(r.percent(30) ? 1 : 0);
        // The office flag is only set for customers with an office.
        ins[c++].setInt(hasOffice && r.percent(30) ? 1 : 0);
        ins[c++].setString(r.percent(5) ? pickText(r, kMemos) : QString());
        // Customers who have not come for a long time are sometimes marked dormant.
        const bool dormant = (f.lastDay == 0 || size_.lastDay.toJulianDay() - f.lastDay > 365) && r.percent(30);
        ins[c++].setInt(dormant ? 1 : 0);
        ins[c++].setString(dormant ? QString::fromUtf16(kStaff[0]) : QString());
        // Marked dormant within the last 60 days, at 18:00.
        ins[c++].setDateTime(dormant ? stamp(size_.lastDay.addDays(-r.below(60)), QTime(18, 0)) : QDateTime());
        ins.endRow();
        counted(customersDone_);
    }
    ins.flush();
}

void Generator::purchases(fb::Transaction& tr)
{
    // Stream 7 is for purchases.
    Random r(size_.seed, 7);
    BlockInsert head(tr, "TB_BUY",
                     {{"BUYIDNO", "INTEGER"}, {"BCODE", "VARCHAR(20)"}, {"BCOMPIDNO", "INTEGER"}, {"BDATE", "TIMESTAMP"},
                      {"BYOIL", "VARCHAR(2)"}, {"BUYPAY", "NUMERIC(18,4)"}, {"BOUTPAY", "NUMERIC(18,4)"},
                      {"BBIGO", "VARCHAR(20)"}, {"BDAMDANG", "VARCHAR(10)"}, {"BITEMS", "INTEGER"}},
                     40);
    BlockInsert line(tr, "TB_BUY_DETAIL",
                     {{"BDIDNO", "INTEGER"}, {"BDCODE", "VARCHAR(20)"}, {"BDGDCODE", "INTEGER"}, {"BDANGA", "NUMERIC(18,4)"},
                      {"BDQTY", "INTEGER"}, {"BDBUYPAY", "NUMERIC(18,4)"}, {"BDBIGO", "VARCHAR(2)"},
                      {"BDCOMPIDNO", "INTEGER"}, {"BDINDX", "INTEGER"}},
                     80);
    buyCodesPerDay_.assign(size_t(cal_.days), 0);
    // Without suppliers this is 0, so skewed is never asked for a supplier among none.
    const qint64 n = stats_.purchases;
    qint64 lineId = 0;
    for (qint64 i = 0; i < n; ++i) {
        const QDateTime when = cal_.when(i, n);
        const qint32 supplier = qint32(1 + r.skewed(size_.suppliers));
        // A quarter of the entries, or all of them without goods, are payments to the supplier
        // with no lines and no buy amount.
        const bool payment = goods_.empty() || r.percent(25);
        Money buyPay, outPay;
        int items = 0;
        const qint64 dayIndex = cal_.dayOf(i, n);
        // Purchase codes count per day apart from sales codes and fill TB_BUYCODE.
        const qint32 seq = ++buyCodesPerDay_[size_t(dayIndex)];
        check(seq <= kMaxCodesPerDay, "more purchases on one day than purchase codes");
        const QString code = cal_.codePrefix[size_t(dayIndex)] + pad(seq, 6);
        if (payment) {
            outPay = r.won(100000, 3000000, 10000);
        } else {
            // Any goods can be bought, whether in use or not.
            items = int(r.between(1, 8));
            for (int l = 0; l < items; ++l) {
                const Goods& g = goods_[size_t(r.below(qint64(goods_.size())))];
                // One to ten pieces, times ten in three cases of ten.
                const int qty = int(r.between(1, 10) * (r.percent(30) ? 10 : 1));
                const Money sum = g.inPay * qty;
                buyPay += sum;
                // Line numbers run on across all purchases.
                line[0].setInt(qint32(++lineId));
                line[1].setString(code);
                line[2].setInt(g.id);
                line[3].setMoney(g.inPay);
                line[4].setInt(qty);
                line[5].setMoney(sum);
                line[6].setString(QString());
                line[7].setInt(supplier);
                line[8].setInt(l + 1);
                line.endRow();
            }
            const qint64 how = r.below(100);
            // 60% pay the whole buy, 20% nothing, and 20% half, rounded down to 1000 won.
            outPay = how < 60 ? buyPay : how < 80 ? Money() : Money::fromWon(buyPay.won() / 2 / 1000 * 1000);
        }
        head[0].setInt(qint32(i + 1));
        head[1].setString(code);
        head[2].setInt(supplier);
        head[3].setDateTime(when);
        head[4].setString(cal_.weekday[size_t(dayIndex)]);
        head[5].setMoney(buyPay);
        head[6].setMoney(outPay);
        // Only payments can carry a memo.
        head[7].setString(payment && r.percent(50) ? QStringLiteral("대금 결제") : QString());
        head[8].setString(QString::fromUtf16(kStaff[r.below(2)]));
        head[9].setInt(items);
        head.endRow();
        counted(purchasesDone_);
    }
    head.flush();
    line.flush();
    // Set here and read by moveGenerators and rebuildIndexes, both after all lanes have finished.
    stats_.purchaseLines = lineId;
}

// The day counters of the codes, so that the program's next code of a day is free.
void Generator::counters(fb::Transaction& tr)
{
    // One row per day that used codes, with the last sequence number of that day; days without
    // codes get no row.
    auto days = [&](const char* table, const char* dayColumn, const char* qtyColumn, const std::vector<qint32>& perDay) {
        BlockInsert ins(tr, table, {{dayColumn, "DATE"}, {qtyColumn, "INTEGER"}}, 100);
        for (size_t d = 0; d < perDay.size(); ++d) {
            if (perDay[d] == 0)
                continue;
            ins[0].setDate(cal_.first.addDays(qint64(d)));
            ins[1].setInt(perDay[d]);
            ins.endRow();
        }
        ins.flush();
    };
    // The sales counters come from the prelude's walk, so they match the codes the sales writers
    // stored.
    days("TB_SALESCODE", "SYMDCODE", "SQTY", history_.codesPerDay);
    days("TB_BUYCODE", "BYMDCODE", "BQTY", buyCodesPerDay_);
}

// The generators past the keys used, so that the program's next key is free. Generators do not roll
// back, so they move only once the rows are stored.
void Generator::moveGenerators()
{
    fb::Transaction tr(db_);
    tr.start();
    // Each key ran from 1 to its count, so that count is the last value used.
    moveGenerator(tr, QStringLiteral("GEN_TB_CUSTOMER_IDNO"), stats_.customers);
    moveGenerator(tr, QStringLiteral("GEN_TB_CUSTGROUP_IDNO"), stats_.groups);
    moveGenerator(tr, QStringLiteral("GEN_TB_GOODSCODE_IDNO"), stats_.goods);
    moveGenerator(tr, QStringLiteral("GEN_TB_COMPANY_IDNO"), stats_.suppliers);
    moveGenerator(tr, QStringLiteral("GEN_TB_SALES_IDNO"), stats_.sales);
    moveGenerator(tr, QStringLiteral("GEN_TB_SALES_DETAIL_IDNO"), stats_.saleLines);
    moveGenerator(tr, QStringLiteral("GEN_TB_BUY_IDNO"), stats_.purchases);
    moveGenerator(tr, QStringLiteral("GEN_TB_BUY_DETAIL_IDNO"), stats_.purchaseLines);
    tr.commit();
}

int Generator::connectionsToUse() const
{
    // More writers only where this process can open the database again itself: a database file on
    // the embedded engine.
    if (!QFileInfo(db_.databaseName()).isFile())
        return 1;
    // An explicit count is capped at 16.
    if (size_.connections > 0)
        return std::min(size_.connections, 16);
    // By default a large shop gets 4 writers and a small one 1.
    return size_.customers + size_.sales >= kBulkRows ? 4 : 1;
}

void Generator::switchStockTriggers(bool on)
{
    fb::Transaction tr(db_);
    tr.start();
    // Every trigger that StockTotalsTriggers names is switched in one transaction, committed
    // before the next step.
    for (const QString& name : StockTotalsTriggers())
        fb::executeImmediate(tr, QStringLiteral("ALTER TRIGGER %1 %2").arg(name, on ? QStringLiteral("ACTIVE")
                                                                                    : QStringLiteral("INACTIVE")));
    tr.commit();
}

std::vector<IndexName> Generator::switchOffIndexes()
{
    std::vector<IndexName> out;
    fb::Transaction tr(db_);
    tr.start();
    {
        // Non-unique indexes of the tables filled here; constraints and unique indexes stay on, so
        // the keys and codes are checked as the rows go in.
        fb::Query q(tr, QStringLiteral(
                            "SELECT TRIM(I.RDB$RELATION_NAME), TRIM(I.RDB$INDEX_NAME) FROM RDB$INDICES I "
                            "WHERE I.RDB$RELATION_NAME IN ('TB_CUSTOMER', 'TB_SALES', 'TB_SALES_DETAIL', 'TB_BUY', "
                            "'TB_BUY_DETAIL', 'TB_GOODSCODE', 'TB_COMPANY') "
                            "AND COALESCE(I.RDB$INDEX_INACTIVE, 0) = 0 AND COALESCE(I.RDB$UNIQUE_FLAG, 0) = 0 "
                            "AND COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 AND NOT EXISTS (SELECT 1 FROM RDB$RELATION_CONSTRAINTS C "
                            "WHERE C.RDB$INDEX_NAME = I.RDB$INDEX_NAME) ORDER BY 1, 2"));
        // Only indexes with a plain name are returned and switched off, so rebuildIndexes switches
        // on exactly these.
        q.execute();
        while (q.fetch()) {
            const QString name = q.field(1).toString();
            // Only plain names are put into the statements below.
            if (fb::isPlainIdentifier(name))
                out.push_back({q.field(0).toString(), name});
        }
    }
    for (const IndexName& ix : out)
        fb::executeImmediate(tr, QStringLiteral("ALTER INDEX %1 INACTIVE").arg(ix.name));
    tr.commit();
    return out;
}

void Generator::runLanes(std::vector<std::vector<Job>>& lanes, std::vector<std::unique_ptr<fb::Attachment>>& extra,
                         const Job& prelude)
{
    // Each lane's transaction, the error its jobs threw and, for lanes past 0, its thread.
    struct Lane {
        std::unique_ptr<fb::Transaction> tr;
        std::exception_ptr error;
        std::thread thread;
    };
    // Lane 0 uses db_ and lane i uses extra[i - 1], so there must be no more lanes than extra
    // attachments plus one.
    std::vector<Lane> run(lanes.size());
    std::atomic<int> running{0};
    // Any exception is stored and sets abort_, and the other writers stop at their next check.
    auto work = [&](size_t i) {
        try {
            for (Job& job : lanes[i])
                job(*run[i].tr);
        } catch (...) {
            run[i].error = std::current_exception();
            abort_ = true;
        }
    };
    try {
        // Every transaction is started before any job runs.
        for (size_t i = 0; i < lanes.size(); ++i) {
            run[i].tr = std::make_unique<fb::Transaction>(i == 0 ? db_ : *extra[i - 1]);
            run[i].tr->start();
        }
        // The prelude runs on lane 0 before any thread starts, so the vectors it fills need no
        // locking. If it throws, no thread exists yet.
        if (prelude)
            prelude(*run[0].tr);
        for (size_t i = 1; i < lanes.size(); ++i) {
            // running goes up before each thread starts, so the wait below cannot miss a writer.
            ++running;
            run[i].thread = std::thread([&, i] {
                work(i);
                --running;
            });
        }
    } catch (...) {
        abort_ = true;
        for (Lane& l : run)
            if (l.thread.joinable())
                l.thread.join();
        throw;   // the transactions roll back as they go
    }
    // Lane 0's jobs run on this thread, so counted reports progress while they run.
    work(0);
    // Prints progress every 50 ms until the other writers finish.
    while (running.load() > 0) {
        report();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (Lane& l : run)
        if (l.thread.joinable())
            l.thread.join();
    report();

    // When lane 2 fails with a database error and lanes 1 and 3 stop with Aborted, lane 2's error
    // is the one thrown. If only Aborted errors were stored, the first of them is thrown.
    std::exception_ptr first;
    for (Lane& l : run) {
        if (!l.error)
            continue;
        // The writer that failed, not the ones it stopped.
        try {
            std::rethrow_exception(l.error);
        } catch (const Aborted&) {
            if (!first)
                first = l.error;
        } catch (...) {
            first = l.error;
            break;
        }
    }
    if (first) {
        // Rollback errors are ignored, so the error that is rethrown stays the first real one.
        for (Lane& l : run) {
            try {
                if (l.tr && l.tr->active())
                    l.tr->rollback();
            } catch (...) {
            }
        }
        std::rethrow_exception(first);
    }
    // The caller's transaction last: it holds the counters and generators that make the rows usable.
    for (size_t i = run.size(); i-- > 0;)
        run[i].tr->commit();
}

void Generator::rebuildIndexes(const std::vector<IndexName>& indexes, std::vector<std::unique_ptr<fb::Attachment>>& extra)
{
    if (indexes.empty())
        return;
    // Tables spread over the writers by the work their indexes take; one table stays with one writer,
    // since building an index locks its table.
    std::map<QString, qint64> rows = {{QStringLiteral("TB_CUSTOMER"), stats_.customers},
                                      {QStringLiteral("TB_SALES"), stats_.sales},
                                      {QStringLiteral("TB_SALES_DETAIL"), stats_.saleLines},
                                      {QStringLiteral("TB_BUY"), stats_.purchases},
                                      {QStringLiteral("TB_BUY_DETAIL"), stats_.purchaseLines},
                                      {QStringLiteral("TB_GOODSCODE"), stats_.goods},
                                      {QStringLiteral("TB_COMPANY"), stats_.suppliers}};
    std::map<QString, std::vector<QString>> byTable;
    for (const IndexName& ix : indexes)
        byTable[ix.table].push_back(ix.name);
    std::vector<std::pair<qint64, QString>> work;
    for (const auto& [table, names] : byTable)
        work.push_back({(rows.count(table) ? rows[table] : 0) * qint64(names.size()), table});
    // Sorted heaviest first, for the greedy spread below.
    std::sort(work.rbegin(), work.rend());
    std::vector<std::vector<Job>> lanes(extra.size() + 1);
    std::vector<qint64> load(lanes.size(), 0);
    for (const auto& [weight, table] : work) {
        // Each table goes to the least loaded lane. With two lanes and weights 900, 500 and 400,
        // lane 0 gets 901, lane 1 gets 501 and then 902. The extra 1 keeps tables that weigh 0
        // from all landing on one lane.
        const size_t lane = size_t(std::min_element(load.begin(), load.end()) - load.begin());
        load[lane] += weight + 1;
        // The job keeps its own copy of the names, since byTable ends with this function.
        const std::vector<QString> names = byTable[table];
        lanes[lane].push_back([names](fb::Transaction& tr) {
            for (const QString& name : names)
                fb::executeImmediate(tr, QStringLiteral("ALTER INDEX %1 ACTIVE").arg(name));
        });
    }
    // A failed rebuild throws from runLanes like any writer's error.
    runLanes(lanes, extra);
}

ShopStats Generator::run()
{
    // The customer limit follows from the card range, since card numbers must stay distinct.
    check(size_.customers >= 0 && size_.customers <= kMaxCustomers, "customers must be 0 to 8,000,000");
    check(size_.groups >= 0 && size_.groups <= 255, "groups must be 0 to 255");
    // Below 10^8 the program's own barcodes ("8800...") and the makers' ("8801...") never meet.
    check(size_.goods >= 0 && size_.goods < 100000000, "goods must be 0 to 99,999,999");
    check(size_.suppliers >= 0, "suppliers must not be negative");
    check(size_.sales >= 0 && size_.sales <= std::numeric_limits<qint32>::max(), "sales out of range");
    check(size_.purchases >= 0 && size_.purchases <= std::numeric_limits<qint32>::max(), "purchases out of range");
    check(size_.linesPerSale >= 1 && size_.linesPerSale <= 100, "linesPerSale must be 1 to 100");
    check(size_.lastDay.isValid() && size_.years >= 1 && size_.years <= 100, "lastDay and years");
    check(size_.connections >= 0, "connections must not be negative");
    // Line keys are INTEGER too; the most lines the sales can have must fit.
    check(size_.sales * (2 * size_.linesPerSale - 1) <= std::numeric_limits<qint32>::max(), "too many sales lines");

    QElapsedTimer t;
    t.start();
    stats_.customers = size_.customers;
    stats_.groups = size_.groups;
    stats_.goods = size_.goods;
    stats_.suppliers = size_.suppliers;
    stats_.sales = size_.sales;
    // Purchases need a supplier, so there are none without suppliers.
    stats_.purchases = size_.suppliers > 0 ? size_.purchases : 0;
    // Rounds up: 10000 customers make 3 chunks of 4096, 4096 and 1808.
    const qint64 chunks = (size_.customers + kChunk - 1) / kChunk;
    const int connections = connectionsToUse();

    // Several writers fill the tables at once, each in a transaction of its own, all committed when all
    // are done; one writer stores the whole shop in one transaction. A large shop also gets its
    // non-unique indexes switched off while filling and built once at the end.
    fb::ConnectParams params;
    params.database = db_.databaseName();
    params.user = QStringLiteral("SYSDBA");
    std::vector<std::unique_ptr<fb::Attachment>> extra;
    // One extra attachment per writer beyond the first, opened on the same file as SYSDBA.
    for (int i = 1; i < connections; ++i) {
        extra.push_back(std::make_unique<fb::Attachment>());
        extra.back()->attach(params);
    }
    // Indexes are switched off with several writers, or from kBulkRows customers and sales
    // together.
    const bool bulk = connections > 1 || size_.customers + size_.sales >= kBulkRows;
    const std::vector<IndexName> indexes = bulk ? switchOffIndexes() : std::vector<IndexName>();
    // A sale's header and lines may go in through different writers, which the stock triggers cannot
    // see across: they are off while filling and the stock is summed once at the end.
    switchStockTriggers(false);
    try {
        std::vector<std::vector<Job>> lanes(static_cast<size_t>(connections));
        // The caller's writer first stores the groups, goods and suppliers, which the sales need, and
        // walks through the sales once for the customers' figures; then the writers start.
        Job prelude = [this](fb::Transaction& tr) {
            groups(tr);
            goods(tr);
            suppliers(tr);
            // This walk stores nothing; it only fills history_, which the customer rows and the
            // day counters read.
            salesPass(history_, nullptr, nullptr);
            stats_.saleLines = history_.lines;
        };
        // From three writers on, headers go through lane 1 and lines through lane 2, each from its
        // own walk of the sales.
        const bool linesApart = connections >= 3;
        // One writer does everything on lane 0; from two on, the sales move to lane 1.
        lanes[connections >= 2 ? 1 : 0].push_back([this, linesApart](fb::Transaction& tr) {
            SalesInserts ins(tr, true, !linesApart);
            SalesState st;
            salesPass(st, ins.head.get(), ins.line.get());
            ins.flush();
        });
        if (linesApart) {
            lanes[2].push_back([this](fb::Transaction& tr) {
                SalesInserts ins(tr, false, true);
                SalesState st;
                salesPass(st, nullptr, ins.line.get());
                ins.flush();
            });
        }
        // Purchases and the day counters run on lane 0 after the prelude, which has already filled
        // history_.codesPerDay.
        lanes[0].push_back([this](fb::Transaction& tr) {
            purchases(tr);
            counters(tr);
        });
        // Customers use lane 0 and the lanes from 3 on. With 4 writers and 10 chunks, lane 0 gets
        // chunks 0 to 4 and lane 3 chunks 5 to 9; with up to 3 writers, lane 0 has them all.
        const int customerLanes = std::max(1, connections - 2);
        for (int k = 0; k < customerLanes; ++k) {
            const qint64 from = chunks * k / customerLanes, to = chunks * (k + 1) / customerLanes;
            lanes[k == 0 ? 0 : size_t(2 + k)].push_back([this, from, to](fb::Transaction& tr) { customers(tr, from, to); });
        }
        runLanes(lanes, extra, prelude);
    } catch (...) {
        // Nothing was stored; the indexes of the empty tables go back on at once.
        extra.clear();
        try {
            std::vector<std::unique_ptr<fb::Attachment>> none;
            // Cleared, so the recovery does not start with the failed run's abort flag still set.
            abort_ = false;
            // A single lane on db_, since the extra attachments are gone.
            rebuildIndexes(indexes, none);
            switchStockTriggers(true);
        } catch (...) {
        }
        // The original error reaches the caller; any failure of the recovery itself is dropped.
        throw;
    }
    // Rebuilding runs on the same writers as the fill.
    rebuildIndexes(indexes, extra);
    switchStockTriggers(true);
    // The stock totals are summed only once every row is in and the triggers are back on.
    FillStockTotals(db_);
    // Generators move last, only once every row is stored.
    moveGenerators();
    stats_.seconds = double(t.nsecsElapsed()) / 1e9;
    return stats_;
}

} // namespace

ShopStats GenerateShop(fb::Attachment& db, const ShopSize& size, const std::function<void(const QString&)>& progress)
{
    // The Generator lives for this one call, so the reference it keeps to progress stays valid.
    return Generator(db, size, progress).run();
}

QString GeneratedMobile(qint64 customer)
{
    // n falls in 0 to 79999999 and is split into 2000 + n / 10000 and four padded digits. Customer
    // 1 gets n = 9876543, so "010-2987-6543".
    const qint64 n = scatter(customer - 1, 48271, 9876543, kMobileRange);
    return QStringLiteral("010-%1-%2").arg(2000 + n / 10000).arg(pad(n % 10000, 4));
}

QString GeneratedCardNo(qint64 customer)
{
    // Customer 1 gets 1000000 + 4242421 = 5242421.
    const qint64 n = scatter(customer - 1, 69621, 4242421, kCardRange);
    return QString::number(1000000 + n);
}

QString GeneratedName(qint64 customer)
{
    // The low half picks the family name by weight, and the high half picks the two given
    // syllables, modulo each list's length. The same number always gives the same name, and
    // different customers may share one.
    const quint64 h = mix64(quint64(customer));
    const quint64 a = h & 0xffffffffULL, b = h >> 32;
    return familyName(a) + QString::fromUtf16(kGivenFirst[b % quint64(count(kGivenFirst))])
        + QString::fromUtf16(kGivenSecond[(b >> 16) % quint64(count(kGivenSecond))]);
}
