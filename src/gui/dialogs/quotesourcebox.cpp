// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/quotesourcebox.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <array>
#include <string>
#include <utility>

namespace tessaly {

namespace {

// The item data is the name SourceKindName gives, which Chosen turns back into a kind with
// ParseSourceKind.
QString KindData(SourceKind kind) {
    const std::string_view name = SourceKindName(kind);
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

} // namespace

// sourceStored_ and fallbackStored_ record whether the settings held each key when the box opened;
// Save uses them to decide whether an unchanged choice is written.
QuoteSourceBox::QuoteSourceBox(const Profile& profile, const Endpoints& endpoints, QWidget* parent)
    : QGroupBox(tr("Quote sources"), parent)
    , shown_(LoadSourceSettings(profile, endpoints))
    , sourceStored_(profile.HasValue(kSourcesSection, kSourceName))
    , fallbackStored_(profile.HasValue(kSourcesSection, kFallbackSourceName)) {
    auto* form = new QFormLayout(this);
    source_ = AddSourceCombo(QStringLiteral("Source"), tr("Quote source"), false);
    fallback_ = AddSourceCombo(QStringLiteral("FallbackSource"), tr("Fallback source"), true);
    // findData returns -1 when the name is not among the items, and setCurrentIndex(-1) leaves the
    // combo with no current item.
    source_->setCurrentIndex(source_->findData(KindData(shown_.source)));
    // Index 0 is the "None" item, which only the fallback combo has.
    fallback_->setCurrentIndex(shown_.fallback ? fallback_->findData(KindData(*shown_.fallback)) : 0);
    form->addRow(tr("&Quote source:"), source_);
    form->addRow(tr("&Fallback source:"), fallback_);

    token_ = new QLineEdit(QString::fromStdString(shown_.tiingoToken));
    token_->setObjectName(QStringLiteral("TiingoToken"));
    token_->setAccessibleName(tr("Tiingo token"));
    // The token is hidden until Show is ticked.
    token_->setEchoMode(QLineEdit::Password);
    token_->setPlaceholderText(tr("none"));
    showToken_ = new QCheckBox(tr("Sho&w"));
    showToken_->setObjectName(QStringLiteral("ShowTiingoToken"));
    showToken_->setAccessibleName(tr("Show the Tiingo token"));
    // Because token_ is the connection's context, the connection ends when the field is destroyed.
    connect(showToken_, &QCheckBox::toggled, token_,
            [this](bool show) { token_->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password); });
    auto* tokenRow = new QHBoxLayout;
    tokenRow->addWidget(token_, 1);
    tokenRow->addWidget(showToken_);
    auto* tokenLabel = new QLabel(tr("Tiingo &token:"));
    tokenLabel->setBuddy(token_);
    form->addRow(tokenLabel, tokenRow);
}

QComboBox* QuoteSourceBox::AddSourceCombo(const QString& objectName, const QString& accessibleName,
                                          bool withNone) {
    auto* combo = new QComboBox;
    combo->setObjectName(objectName);
    combo->setAccessibleName(accessibleName);
    combo->view()->setAccessibleName(accessibleName);
    // The None item's data is an empty QString, so Chosen passes an empty string to
    // ParseSourceKind.
    if (withNone)
        combo->addItem(tr("None"), QString());
    // Each source is named in words with what it gives; the addresses are under Advanced.
    const std::array<std::pair<SourceKind, QString>, 3> kinds = {{
        {SourceKind::Chart, tr("Chart API (daily, weekly and monthly history)")},
        {SourceKind::Tiingo, tr("Tiingo (daily history, with your own token)")},
        {SourceKind::Csv, tr("CSV quote server (its address under Advanced)")},
    }};
    // The items follow the array's order, after None where it is present, so each kind's index in
    // the fallback combo is one higher than in the source combo.
    for (const auto& [kind, text] : kinds)
        combo->addItem(text, KindData(kind));
    return combo;
}

std::optional<SourceKind> QuoteSourceBox::Chosen(const QComboBox* combo) const {
    return ParseSourceKind(combo->currentData().toString().toStdString());
}

void QuoteSourceBox::Save(Profile& profile) const {
    // A source that does not parse is saved as Chart.
    const auto source = Chosen(source_).value_or(SourceKind::Chart);
    auto fallback = Chosen(fallback_);
    // A fallback equal to the source is dropped; for example, Tiingo with a Tiingo fallback is
    // saved with no fallback.
    if (fallback == source)
        fallback.reset();
    // For example, if the settings had no Source key and the user leaves the shown source
    // unchanged, nothing is written; once a key exists, it is written on every Save.
    if (sourceStored_ || source != shown_.source)
        profile.WriteString(kSourcesSection, kSourceName, SourceKindName(source));
    if (fallbackStored_ || fallback != shown_.fallback)
        profile.WriteString(kSourcesSection, kFallbackSourceName, fallback ? SourceKindName(*fallback) : "");
    // The token is compared after trimming and written whenever it differs from what was shown,
    // with or without a stored key; clearing it writes an empty string.
    const std::string token = token_->text().trimmed().toStdString();
    if (token != shown_.tiingoToken)
        profile.WriteString(kSourcesSection, kTiingoTokenName, token);
}

} // namespace tessaly
