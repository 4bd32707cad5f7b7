// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mainwindow/sourceofferbar.h"

#include "core/sources/sourcesettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace tessaly {

namespace {
// These are the profile keys of the flag that OfferOnce sets, so the bar is offered only once.
constexpr std::string_view kFirstStartSection = "FirstStart";
constexpr std::string_view kSourceOffered = "SourceOffered";
} // namespace

SourceOfferBar::SourceOfferBar(QWidget* parent)
    : QFrame(parent)
    , settings_(new QPushButton(tr("Choose a &Source..."), this))
    , close_(new QToolButton(this)) {
    setFrameShape(QFrame::StyledPanel);
    // Filling with AlternateBase sets the bar apart from the list below it.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::AlternateBase);
    setAccessibleName(tr("Quote source"));
    auto* text = new QLabel(tr("No quote source is chosen yet: downloads ask the default service. "
                               "Choose one, or enter your own token, in Settings."),
                            this);
    text->setWordWrap(true);
    settings_->setAccessibleName(tr("Choose a quote source in Settings"));
    close_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close_->setAutoRaise(true);
    close_->setToolTip(tr("Close this bar"));
    close_->setAccessibleName(tr("Close this bar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 4, 4);
    layout->addWidget(text, 1);
    layout->addWidget(settings_);
    layout->addWidget(close_);
    connect(settings_, &QPushButton::clicked, this, [this] {
        // The bar hides before the signal is emitted, so it is already gone if a receiver opens a
        // modal Settings dialog.
        hide();
        Q_EMIT SettingsRequested();
    });
    // Closing only hides the bar. The flag was already written by OfferOnce.
    connect(close_, &QToolButton::clicked, this, &QWidget::hide);
}

bool SourceOfferBar::OfferOnce(Profile& profile) {
    // A saved source name or a nonzero flag means no offer is made. For example, with no source
    // chosen the first call returns true and every later call returns false.
    if (profile.HasValue(kSourcesSection, kSourceName) ||
        profile.GetInt(kFirstStartSection, kSourceOffered, 0) != 0)
        return false;
    // The flag is written before returning true, even if the bar is then closed without any
    // choice.
    profile.WriteInt(kFirstStartSection, kSourceOffered, 1);
    return true;
}

} // namespace tessaly
