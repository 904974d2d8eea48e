#pragma once
// A small table model for the grid export and print tests: display texts as a grid formats them,
// edit values with their types (Money, integers, texts), and a way to run the readers.
#include "app/Money.h"

#include <QAbstractTableModel>
#include <QProcess>
#include <QStringList>
#include <QVariant>
#include <QVector>

class GridFixtureModel : public QAbstractTableModel {
public:
    explicit GridFixtureModel(QStringList titles, QObject* parent = nullptr)
        : QAbstractTableModel(parent), titles_(std::move(titles)) {}

    void addRow(const QVector<QVariant>& values)
    {
        beginInsertRows(QModelIndex(), int(rows_.size()), int(rows_.size()));
        rows_.append(values);
        endInsertRows();
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(rows_.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(titles_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const QVariant v = rows_.value(index.row()).value(index.column());
        if (role == Qt::EditRole)
            return v;
        if (role != Qt::DisplayRole)
            return QVariant();
        if (v.metaType() == QMetaType::fromType<Money>())
            return v.value<Money>().toGroupedText();
        if (v.metaType().id() == QMetaType::LongLong)
            return Money::fromWon(v.toLongLong()).toGroupedText();
        return v.toString();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return titles_.value(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    QStringList titles_;
    QVector<QVector<QVariant>> rows_;
};

// Runs a program with arguments (no shell); stdout, or a null array when it failed.
inline QByteArray RunTool(const QString& program, const QStringList& args, QString* failure = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (failure)
            *failure = program + QStringLiteral(": ") + p.errorString() + u' ' +
                       QString::fromUtf8(p.readAllStandardError());
        return QByteArray();
    }
    QByteArray out = p.readAllStandardOutput();
    if (out.isNull())
        out = QByteArray("");
    return out;
}

// The Debian interpreter: the readers (csv, html.parser, xlrd) come from its packages.
inline const QString kPython = QStringLiteral("/usr/bin/python3");
