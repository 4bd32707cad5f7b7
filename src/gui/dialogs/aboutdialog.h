// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

namespace tessaly {

// The maker's web site, the target of the About box link when no maker host is configured.
inline constexpr const char* kMakerSite = "https://www.norvane.com/";

// The copyright line of the About box, the same holder and year as the package's copyright file.
inline constexpr const char* kCopyrightText = "Copyright \u00a9 2026 Norvane Software";

// The About box: program icon, name and version, the copyright, and a link to the maker's web site.
class AboutDialog final : public QDialog {
    Q_OBJECT
public:
    // `makerAddress` is the maker host of the settings; empty stands for kMakerSite.
    explicit AboutDialog(QWidget* parent = nullptr, const QString& makerAddress = {});
};

} // namespace tessaly
