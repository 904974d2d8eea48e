// The libraries keep their layers: the database layer and the core never include a header of the
// widgets library (ours, or Qt's widget modules), and each library includes only from itself and the
// libraries below it. Which source makes which library comes from the build (boundaries.txt).
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What a library or program may include: headers of the targets named (by the target that builds
// the header's .cpp), and headers of the Qt modules named (empty: any module).
struct Layer {
    QStringList ours;
    QStringList qt;
};

const QStringList kCoreAndBelow = {"varen_core", "varen_fb", "varen_common"};

QHash<QString, Layer> layers()
{
    return {
        {"varen_common", {{"varen_common"}, {"QtCore"}}},
        {"varen_desktop", {{"varen_desktop", "varen_common"}, {}}},
        {"varen_fb", {{"varen_fb"}, {"QtCore"}}},
        {"varen_core", {kCoreAndBelow, {"QtCore", "QtGui"}}},
        {"varen_adm", {QStringList{"varen_adm"} + kCoreAndBelow, {"QtCore", "QtGui"}}},
        {"varenadm", {QStringList{"varenadm", "varen_adm"} + kCoreAndBelow, {"QtCore", "QtGui"}}},
        {"varen_widgets", {QStringList{"varen_widgets", "varen_desktop"} + kCoreAndBelow, {}}},
        {"VarenUtil", {{"VarenUtil", "varen_desktop", "varen_common"}, {}}},
        {"VarenStd", {QStringList{"VarenStd", "varen_widgets", "varen_desktop", "varen_adm"} + kCoreAndBelow, {}}},
    };
}

// Reads the include lines of our sources and checks them against the layers.
class BoundaryCheck {
public:
    // srcRoot: the folder our includes are relative to; sources: target → its .cpp files (absolute);
    // qtHeaders: a Qt header's name → its module ("QWidget" → "QtWidgets").
    BoundaryCheck(const QString& srcRoot, const QHash<QString, QStringList>& sources, const QHash<QString, QString>& qtHeaders)
        : root_(QDir(srcRoot).absolutePath()), sources_(sources), qtHeaders_(qtHeaders)
    {
        for (const QString& module : qtHeaders)
            qtModules_.insert(module);
        // Maps the header beside each .cpp to the target that builds it, whether or not that
        // header exists; if two targets list the same .cpp, the later insert replaces the earlier,
        // so only one owner is kept.
        for (auto it = sources.cbegin(); it != sources.cend(); ++it)
            for (const QString& cpp : it.value())
                owner_.insert(headerOf(cpp), it.key());
    }

    // The .cpp and its same-named .h are each checked against the target's layer with a fresh seen
    // set. So a header with no source that both of them include is read twice, and its messages
    // differ only in the path shown.
    QStringList violations() const
    {
        QStringList out;
        const QHash<QString, Layer> rules = layers();
        for (auto it = sources_.cbegin(); it != sources_.cend(); ++it) {
            // A target missing from layers() gets an empty Layer. Every header of ours it includes
            // is then reported, even its own, while any Qt module passes.
            const Layer layer = rules.value(it.key());
            for (const QString& cpp : it.value()) {
                for (const QString& file : {cpp, headerOf(cpp)}) {
                    if (!QFileInfo::exists(file))
                        continue;
                    QSet<QString> seen;
                    check(it.key(), layer, file, relative(file), seen, out);
                }
            }
        }
        // An include line repeated in one file gives identical messages, and this keeps one of
        // them.
        out.removeDuplicates();
        return out;
    }

private:
    // Drops the last four characters, so "/s/app/Store.cpp" gives "/s/app/Store.h"; it relies on
    // the manifest naming .cpp files.
    static QString headerOf(const QString& cpp) { return cpp.left(cpp.size() - 4) + QStringLiteral(".h"); }
    // Messages show paths relative to the root, such as "app/Store.cpp".
    QString relative(const QString& file) const { return QDir(root_).relativeFilePath(file); }

    // The file of ours a quoted include names: beside the including file, else under the root.
    QString resolve(const QString& including, const QString& name) const
    {
        // The including file's folder is tried first, so "Near.h" in app/Store.cpp finds
        // app/Near.h before any Near.h under the root.
        const QString beside = QFileInfo(including).dir().filePath(name);
        if (QFileInfo::exists(beside))
            return QFileInfo(beside).absoluteFilePath();
        const QString underRoot = QDir(root_).filePath(name);
        if (QFileInfo::exists(underRoot))
            return QFileInfo(underRoot).absoluteFilePath();
        // Empty when neither exists, for example a generated "Store.moc"; check() then skips the
        // include.
        return {};
    }

    // "QtWidgets/QWidget" has a known module folder as its first part and gives QtWidgets.
    // "QDialog" is looked up whole and also gives QtWidgets. "vector" gives empty, so that include
    // is never judged.
    QString qtModuleOf(const QString& name) const
    {
        const QString first = name.section(QLatin1Char('/'), 0, 0);
        if (name.contains(QLatin1Char('/')) && qtModules_.contains(first))
            return first;
        return qtHeaders_.value(name);
    }

    // Checks the includes of `file` for `target`; a header of ours without a .cpp counts as part of
    // whoever includes it, so its own includes are followed.
    void check(const QString& target, const Layer& layer, const QString& file, const QString& via, QSet<QString>& seen,
               QStringList& out) const
    {
        // Stops include cycles among source-less headers and avoids reading the same file twice in
        // one walk.
        if (seen.contains(file))
            return;
        seen.insert(file);
        QFile f(file);
        // An unreadable file is reported, so the test fails instead of passing without looking.
        if (!f.open(QIODevice::ReadOnly)) {
            out << QStringLiteral("%1: cannot read %2").arg(target, via);
            return;
        }
        // Accepts spaces around '#' and 'include', as in "#  include <QtWidgets/QWidget>". It
        // captures the opening delimiter and the name, and reads each line on its own, so #if
        // blocks make no difference.
        static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])"));
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            const QRegularExpressionMatch m = include.match(line);
            if (!m.hasMatch())
                continue;
            const QString name = m.captured(2).trimmed();
            // Angle includes are judged only as Qt headers; headers of ours count only when
            // quoted.
            if (m.captured(1) == QLatin1String("<")) {
                const QString module = qtModuleOf(name);
                // For varen_core, whose modules are QtCore and QtGui, <QImage> (QtGui) passes and
                // <QDialog> (QtWidgets) is reported. A layer with no modules listed allows all.
                if (!module.isEmpty() && !layer.qt.isEmpty() && !layer.qt.contains(module))
                    out << QStringLiteral("%1: %2 includes <%3> of %4").arg(target, via, name, module);
                continue;
            }
            const QString header = resolve(file, name);
            // The added '/' keeps a sibling folder whose name starts with the root's name from
            // counting as ours.
            if (header.isEmpty() || !header.startsWith(root_ + QLatin1Char('/')))
                continue;
            const QString owner = owner_.value(header);
            if (owner.isEmpty()) {
                // The header is treated as part of the includer: same target and layer, with " → "
                // added to the path. Message example: "app/Store.cpp → app/Inline.h includes
                // <QMainWindow>".
                check(target, layer, header, via + QStringLiteral(" → ") + relative(header), seen, out);
                continue;
            }
            // varen_fb may include only varen_fb, so "app/Store.h", owned by varen_core, is
            // reported.
            if (!layer.ours.contains(owner))
                out << QStringLiteral("%1: %2 includes \"%3\" of %4").arg(target, via, name, owner);
        }
    }

    // Absolute, with no trailing '/', which the prefix test in check() relies on.
    QString root_;
    QHash<QString, QStringList> sources_;
    QHash<QString, QString> qtHeaders_;
    // Module folder names, so that qtModuleOf() can tell a "QtWidgets/…" path from a header name.
    QSet<QString> qtModules_;
    QHash<QString, QString> owner_;  // header → target that builds its .cpp
};

// The Qt headers installed under `root`, by module folder.
QHash<QString, QString> installedQtHeaders(const QString& root)
{
    QHash<QString, QString> headers;
    // Only folders named Qt* count as modules.
    const QStringList modules = QDir(root).entryList({QStringLiteral("Qt*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& module : modules) {
        // Every file counts, including extensionless class headers such as QWidget. When a name
        // occurs in several modules, the module listed first keeps it.
        const QStringList files = QDir(QDir(root).filePath(module)).entryList(QDir::Files);
        for (const QString& file : files)
            if (!headers.contains(file))
                headers.insert(file, module);
    }
    return headers;
}

// boundaries.txt: "TARGET /absolute/path.cpp" per line.
QHash<QString, QStringList> readManifest(const QString& path)
{
    QHash<QString, QStringList> sources;
    QFile f(path);
    // A missing manifest gives an empty hash, which the spot checks in sourcesKeepTheirLayers then
    // fail on.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return sources;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        // The target is the text before the first space and the path is everything after it, so a
        // path may contain spaces.
        const QString target = line.section(QLatin1Char(' '), 0, 0);
        const QString file = line.section(QLatin1Char(' '), 1);
        sources[target] << QFileInfo(file).absoluteFilePath();
    }
    return sources;
}

void write(const QTemporaryDir& dir, const QString& name, const QByteArray& text)
{
    const QString path = dir.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A short or failed write aborts the run, so no row can pass on a half-written tree.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

class TstBoundaries : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void checkFindsEachKindOfCrossing_data();
    void checkFindsEachKindOfCrossing();
    void sourcesKeepTheirLayers();
};

void TstBoundaries::checkFindsEachKindOfCrossing_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("text");
    // An exact single message is expected when the text is non-empty.
    QTest::addColumn<QString>("violation");  // empty: none
    QTest::newRow("core includes a window") << "varen_core" << "app/Store.cpp" << QByteArray("#include \"shell/Frm.h\"\n")
                                            << "varen_core: app/Store.cpp includes \"shell/Frm.h\" of varen_widgets";
    QTest::newRow("core header includes a window")
        << "varen_core" << "app/Store.h" << QByteArray("#pragma once\n#include \"shell/Frm.h\"\n")
        << "varen_core: app/Store.h includes \"shell/Frm.h\" of varen_widgets";
    QTest::newRow("core includes QDialog") << "varen_core" << "app/Store.cpp" << QByteArray("#include <QDialog>\n")
                                           << "varen_core: app/Store.cpp includes <QDialog> of QtWidgets";
    QTest::newRow("core includes a module path") << "varen_core" << "app/Store.cpp"
                                                 << QByteArray("#  include <QtWidgets/QWidget>\n")
                                                 << "varen_core: app/Store.cpp includes <QtWidgets/QWidget> of QtWidgets";
    // app/Inline.h has no .cpp, so its includes count for varen_core: QString passes, and
    // QMainWindow is reported with the chain.
    QTest::newRow("through a header without source")
        << "varen_core" << "app/Store.cpp" << QByteArray("#include \"app/Inline.h\"\n")
        << "varen_core: app/Store.cpp → app/Inline.h includes <QMainWindow> of QtWidgets";
    QTest::newRow("database layer includes the core") << "varen_fb" << "db/fb/Layer.cpp"
                                                       << QByteArray("#include \"app/Store.h\"\n")
                                                       << "varen_fb: db/fb/Layer.cpp includes \"app/Store.h\" of varen_core";
    QTest::newRow("utility includes the core") << "VarenUtil" << "util/Tool.cpp" << QByteArray("#include \"app/Store.h\"\n")
                                               << "VarenUtil: util/Tool.cpp includes \"app/Store.h\" of varen_core";
    // "Near.h" resolves beside the file to a source-less stub; db/fb/Layer.h belongs to varen_fb,
    // which the core may include. Store.moc resolves nowhere, <vector> has no module, and QImage
    // is QtGui.
    QTest::newRow("core includes what it may")
        << "varen_core" << "app/Store.cpp"
        << QByteArray("#include \"app/Store.h\"\n#include \"db/fb/Layer.h\"\n#include \"Near.h\"\n#include <QString>\n"
                      "#include <QImage>\n#include <vector>\n#include \"Store.moc\"\n")
        << "";
    // varen_widgets lists no Qt modules, so QDialog and QPrinter both pass.
    QTest::newRow("windows include anything")
        << "varen_widgets" << "shell/Frm.cpp" << QByteArray("#include \"app/Store.h\"\n#include <QDialog>\n#include <QPrinter>\n")
        << "";
}

void TstBoundaries::checkFindsEachKindOfCrossing()
{
    QFETCH(QString, target);
    QFETCH(QString, file);
    QFETCH(QByteArray, text);
    QFETCH(QString, violation);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Files mapped to an empty target have no .cpp and so no owner. A header's owner comes only
    // from the .cpp beside it.
    const QHash<QString, QString> files = {
        {"app/Store.cpp", "varen_core"},   {"app/Store.h", "varen_core"},   {"app/Inline.h", ""},
        {"app/Near.h", ""},                {"shell/Frm.cpp", "varen_widgets"}, {"shell/Frm.h", "varen_widgets"},
        {"db/fb/Layer.cpp", "varen_fb"},   {"db/fb/Layer.h", "varen_fb"},   {"util/Tool.cpp", "VarenUtil"},
    };
    QHash<QString, QStringList> sources;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        // Every file first gets a stub so that quoted includes resolve; only .cpp files enter the
        // sources.
        write(dir, it.key(), "#pragma once\n");
        if (it.key().endsWith(QLatin1String(".cpp")))
            sources[it.value()] << dir.filePath(it.key());
    }
    write(dir, QStringLiteral("app/Inline.h"), "#pragma once\n#include <QString>\n#include <QMainWindow>\n");
    // Written after the stubs so that it replaces the stub for this row's file.
    write(dir, file, text);
    // The "QtWidgets" entry makes QtWidgets a module name, so "<QtWidgets/QWidget>" is classified
    // by its folder prefix.
    const QHash<QString, QString> qt = {{"QString", "QtCore"},     {"QImage", "QtGui"},         {"QWidget", "QtWidgets"},
                                        {"QDialog", "QtWidgets"},  {"QMainWindow", "QtWidgets"}, {"QPrinter", "QtPrintSupport"},
                                        {"QtWidgets", "QtWidgets"}};
    const QStringList found = BoundaryCheck(dir.path(), sources, qt).violations();
    if (violation.isEmpty())
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    else
        QCOMPARE(found, QStringList{violation});
    // The messages take their target from the files table above, not from this column.
    Q_UNUSED(target)
}

void TstBoundaries::sourcesKeepTheirLayers()
{
    // Both paths come from the build through compile definitions.
    const QHash<QString, QStringList> sources = readManifest(QStringLiteral(VAREN_BOUNDARY_MANIFEST));
    const QHash<QString, QString> qt = installedQtHeaders(QStringLiteral(VAREN_QT_INCLUDE_ROOT));
    // Not a vacuous pass: the build named the libraries' sources, and Qt's headers were found.
    const QString src = QStringLiteral(VAREN_SOURCE_DIR "/src");
    // Spot checks that the manifest lists known sources of four libraries, and that both Qt
    // lookups work.
    QVERIFY(sources.value("varen_core").contains(QDir(src).filePath("db/Dm.cpp")));
    QVERIFY(sources.value("varen_fb").contains(QDir(src).filePath("db/fb/Query.cpp")));
    QVERIFY(sources.value("varen_widgets").contains(QDir(src).filePath("shell/FrmMain.cpp")));
    QVERIFY(sources.value("VarenUtil").contains(QDir(src).filePath("util/FrmUtilMain.cpp")));
    QCOMPARE(qt.value("QWidget"), QStringLiteral("QtWidgets"));
    QCOMPARE(qt.value("QString"), QStringLiteral("QtCore"));
    // Each target needs a layer; otherwise it would get the empty one, which rejects all of its
    // own headers.
    for (const QString& target : sources.keys())
        QVERIFY2(layers().contains(target), qPrintable(target + QStringLiteral(" has no layer")));

    // With src as the root, messages show paths relative to src.
    const QStringList found = BoundaryCheck(src, sources, qt).violations();
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TstBoundaries)
#include "tst_boundaries.moc"
