// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/aboutdialog.h"

#include "core/base/version.h"
#include "gui/dialogs/hyperlink.h"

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
    icon->setPixmap(QIcon(QStringLiteral(":/icons/tessaly.svg")).pixmap(32, 32));
    icon->setAccessibleName(tr("Tessaly icon"));
    auto* name = new QLabel(tr("Tessaly, version %1").arg(QString::fromUtf8(kVersionText.data())), this);
    name->setObjectName(QStringLiteral("versionText"));
    auto* copyright = new QLabel(QString::fromUtf8(kCopyrightText), this);
    copyright->setObjectName(QStringLiteral("copyrightText"));
    auto* maker = new HyperLink(tr("Norvane Software, makers of Tessaly"), this);
    maker->setObjectName(QStringLiteral("makerLink"));
    maker->SetLinkAddress(makerAddress.isEmpty() ? QString::fromLatin1(kMakerSite) : makerAddress);
    maker->setAccessibleName(tr("Norvane Software web site"));
    // The palette's link colours stay readable on a dark palette as on a light one.
    maker->SetLinkColour(palette().color(QPalette::Link));
    maker->SetVisitedColour(palette().color(QPalette::LinkVisited));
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
