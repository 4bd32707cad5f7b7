// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/aboutdialog.h"

#include "core/base/version.h"
#include "gui/dialogs/linkopener.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace tessaly {

AboutDialog::AboutDialog(QWidget* parent, const QString& makerAddress)
    : QDialog(parent) {
    setWindowTitle(tr("About Tessaly"));
    auto* icon = new QLabel(this);
    // The SVG resource is rendered to a 32 by 32 pixmap when the dialog is built, not scaled later
    // with the label.
    icon->setPixmap(QIcon(QStringLiteral(":/icons/tessaly.svg")).pixmap(32, 32));
    icon->setAccessibleName(tr("Tessaly icon"));
    auto* name = new QLabel(tr("Tessaly, version %1").arg(QString::fromUtf8(kVersionText.data())), this);
    name->setObjectName(QStringLiteral("versionText"));
    auto* copyright = new QLabel(QString::fromUtf8(kCopyrightText), this);
    copyright->setObjectName(QStringLiteral("copyrightText"));
    // An empty makerAddress falls back to kMakerSite. The chosen address is HTML-escaped into the
    // link and also shown as the tooltip.
    const QString address = makerAddress.isEmpty() ? QString::fromLatin1(kMakerSite) : makerAddress;
    // A link in the palette's link colour, so it stays readable on a dark palette as on a light one.
    auto* maker = new QLabel(
        QStringLiteral("<a href=\"%1\">%2</a>")
            .arg(address.toHtmlEscaped(), tr("Norvane Software, makers of Tessaly").toHtmlEscaped()),
        this);
    maker->setObjectName(QStringLiteral("makerLink"));
    maker->setTextFormat(Qt::RichText);
    // TextBrowserInteraction lets the link take keyboard focus and be activated by keyboard as
    // well as by mouse.
    maker->setTextInteractionFlags(Qt::TextBrowserInteraction);
    maker->setToolTip(address);
    maker->setAccessibleName(tr("Norvane Software web site"));
    // The label does not open links itself, because openExternalLinks is left at its default of
    // false. The activated href is handed to OpenLink.
    connect(maker, &QLabel::linkActivated, this, [](const QString& link) { OpenLink(link); });
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    layout->addWidget(icon, 0, 0, Qt::AlignTop);
    layout->addWidget(name, 0, 1);
    layout->addWidget(ok, 0, 2, Qt::AlignTop);
    layout->addWidget(copyright, 1, 1);
    layout->addWidget(maker, 2, 1, Qt::AlignLeft | Qt::AlignBottom);
    layout->setColumnStretch(1, 1);
}

} // namespace tessaly
