// The measure fields of the program as the grid sprMeasure shows them: one
// field per column, one property per line, with the locks, presets and
// list button states that each field's type gives.
#pragma once

#include "core/model/caliperprogram.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>

namespace tablovane {

class MeasureGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int kLineCount = 13; // line 13 is hidden and holds nothing
    // Roles beyond Qt's own.
    static constexpr int LockedRole = Qt::UserRole + 1;    // bool: a fixed cell
    static constexpr int TypeIndexRole = Qt::UserRole + 2; // int: the field's type index

    struct Texts
    {
        QStringList lineTitles; // titles of lines 1 to 12
        QString values;         // List caption "Values" (Msg::Values)
        QString gpsData;        // List caption "Gps-data" (Msg::GpsData)
        QString gpsName;        // a name equal to it is removed when a type is picked (Msg::Gps)
    };

    MeasureGridModel(CaliperProgram &program, Texts texts, QObject *parent = nullptr);

    static MeasureLine lineOf(const QModelIndex &index) { return MeasureLine(index.row() + 1); }
    static int fieldOf(const QModelIndex &index) { return index.column() + 1; }
    QModelIndex cellIndex(int field, MeasureLine line) const { return index(int(line) - 1, field - 1); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    bool isLocked(int field, MeasureLine line) const;
    QString listCaption(int field) const;
    // Every caption a List button can show.
    QStringList listCaptions() const { return {m_texts.values, m_texts.gpsData, QStringLiteral("Calc")}; }
    QColor listColour(int field) const;
    // Typing rules of a text line of the field: limit and refused characters.
    int typingLimit(int field, MeasureLine line) const;
    QString refusedCharacters(MeasureLine line) const;

    // Picks a type as the drop-down does: the field is prepared for it.
    void pickType(int field, int typeIndex);
    // Backspace on the type line: the whole field and its list emptied.
    void clearField(int field);

    // The program was changed outside the grid.
    void fieldChangedOutside(int field);
    void programReplaced();
    // A cell shown in the fault colour (a failed check); field 0 for none.
    void setMarkedCell(int field, MeasureLine line);
    static QColor faultCell() { return QColor(255, 170, 170); }

    static QColor listGrey() { return QColor(192, 192, 192); }
    static QColor listYellow() { return QColor(Qt::yellow); }
    static QColor openCell() { return QColor(Qt::white); }
    static QColor fixedCell() { return QColor(0xe3, 0xe3, 0xe3); }

signals:
    // The user changed field `field` in the grid.
    void fieldEdited(int field);

private:
    void columnChanged(int field);

    CaliperProgram &m_program;
    Texts m_texts;
    int m_markedField = 0;
    MeasureLine m_markedLine = MeasureLine::Name;
};

} // namespace tablovane
