// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/messageboxes.h"
#include "core/symbols/symboldatabase.h"

#include <QDialog>

#include <string>

class QComboBox;
class QGridLayout;
class QPushButton;
class QTreeWidget;
class QVBoxLayout;

namespace tessaly {

class HelpFile;
class SymbolFilterBox;

// The Listed Securities Dialog: the user picks a type (exchanges, currency pairs, a sector, index or
// ETF families) and a group of the symbol database, selects securities of that group and gets their
// symbols back, each followed by one blank, in list order.
class SymbolListsDialog final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kNameWidth = 180;
    static constexpr int kSymbolWidth = 80;

    SymbolListsDialog(QWidget* parent, SymbolDatabase database, MessageBoxes& messages, const HelpFile& help);

    // The symbols of the rows selected when OK was pressed; empty before and after Cancel.
    const std::string& Result() const { return result_; }

    QComboBox* TypeBox() const { return types_; }
    QComboBox* GroupBox() const { return groups_; }
    QTreeWidget* List() const { return list_; }
    SymbolFilterBox* SearchBox() const { return search_; }

    // Selects every row the search shows.
    void SelectAll();
    void DeselectAll();
    // The sort of a click on a column header: the same column again reverses the direction.
    void SortByColumn(int column);

public Q_SLOTS:
    void accept() override;

private:
    // The steps of building the dialog.
    void SetUpChoiceBoxes();
    void SetUpList();
    QVBoxLayout* BuildButtons();
    QGridLayout* BuildChoices();

    void OnTypeSelected(int position);
    void OnGroupSelected(int position);
    void RemoveSortArrows();
    // Shows only the rows whose symbol or name holds the search text, in any case; a hidden row is
    // deselected. While there is a search text the list holds every group of the type (every
    // market, every industry of a sector), each security once, with its group beside it.
    void FilterRows();
    // Fills the list with the chosen group, or with every group of the type; the selected symbols
    // stay selected.
    void FillList(bool everyGroup);

    SymbolDatabase database_;
    MessageBoxes& messages_;
    const HelpFile& help_;
    QComboBox* types_;
    QComboBox* groups_;
    QTreeWidget* list_;
    SymbolFilterBox* search_;
    std::string result_;
    bool listsEveryGroup_ = false;
    int sortColumn_ = -1;
    bool ascending_ = true;
};

} // namespace tessaly
