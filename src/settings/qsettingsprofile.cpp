// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/qsettingsprofile.h"

#include "core/sources/sourcesettings.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <filesystem>

namespace tessaly {

namespace {

// An unquoted INI value with commas reads as a list; the settings only know texts, so join it again.
QString ValueText(const QVariant& value) {
    // A value stored as 2,5 comes back as the list "2", "5" and returns as "2,5".
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

QString Key(std::string_view section, std::string_view name) {
    // Section "Chart" and name "Days" give "Chart/Days", which QSettings keeps as the key Days of
    // the INI group Chart.
    return QString::fromUtf8(section.data(), static_cast<qsizetype>(section.size())) + QLatin1Char('/') +
           QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

} // namespace

QString QSettingsProfile::DefaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Norvane/Tessaly.conf");
}

QSettingsProfile::QSettingsProfile()
    : QSettingsProfile(DefaultFilePath()) {}

QSettingsProfile::QSettingsProfile(const QString& filePath)
    : settings_(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {
    // Checking at open narrows a file that already holds a token but can still be read by others.
    KeepPrivateWhenHoldingToken();
}

QSettingsProfile::~QSettingsProfile() {
    // Syncing first lets a file that this flush creates be found and narrowed.
    settings_->sync();
    KeepPrivateWhenHoldingToken();
}

int QSettingsProfile::GetInt(std::string_view section, std::string_view name, int defaultValue) const {
    const QVariant value = settings_->value(Key(section, name));
    if (!value.isValid())
        return defaultValue;
    bool ok = false;
    // The text is trimmed before parsing: " 12 " gives 12, while "twelve" gives defaultValue.
    const int number = ValueText(value).trimmed().toInt(&ok);
    return ok ? number : defaultValue;
}

std::string QSettingsProfile::GetString(std::string_view section, std::string_view name,
                                        std::string_view defaultValue) const {
    const QVariant value = settings_->value(Key(section, name));
    // A key present with an empty value gives an empty string, not defaultValue.
    if (!value.isValid())
        return std::string(defaultValue);
    return ValueText(value).toStdString();
}

bool QSettingsProfile::HasValue(std::string_view section, std::string_view name) const {
    return settings_->contains(Key(section, name));
}

bool QSettingsProfile::WriteInt(std::string_view section, std::string_view name, int value) {
    settings_->setValue(Key(section, name), value);
    // setValue only changes the value in memory; the status reports errors met in reading or
    // syncing, so true here does not mean the value has reached the disk.
    return settings_->status() == QSettings::NoError;
}

bool QSettingsProfile::WriteString(std::string_view section, std::string_view name, std::string_view value) {
    settings_->setValue(Key(section, name),
                        QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
    // The token reaches the disk in a file that only its owner can read, and stays there: later
    // writes replace the file with one of the same permissions.
    if (section == kSourcesSection && name == kTiingoTokenName && !value.empty()) {
        // The sync creates or rewrites the file at once, so the narrowing that follows finds it
        // now rather than at the next sync.
        settings_->sync();
        KeepPrivateWhenHoldingToken();
    }
    return settings_->status() == QSettings::NoError;
}

bool QSettingsProfile::IsReadable() const {
    if (settings_->status() != QSettings::NoError)
        return false;
    const QFileInfo file(settings_->fileName());
    // A file not there yet counts as readable, since writing it overwrites nothing.
    return !file.exists() || file.isReadable();
}

QString QSettingsProfile::FilePath() const {
    return settings_->fileName();
}

bool QSettingsProfile::Sync() {
    settings_->sync();
    KeepPrivateWhenHoldingToken();
    return settings_->status() == QSettings::NoError;
}

void QSettingsProfile::KeepPrivateWhenHoldingToken() {
    // Without a stored token, or with no file on disk yet, the permissions are left as they are.
    if (settings_->status() != QSettings::NoError || !QFile::exists(settings_->fileName()) ||
        GetString(kSourcesSection, kTiingoTokenName, "").empty())
        return;
    namespace fs = std::filesystem;
    const fs::path file = settings_->fileName().toStdString();
    constexpr fs::perms ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
    std::error_code error;
    // fs::permissions replaces the whole mode by default, so 0644 becomes 0600; a failure lands in
    // `error` and leaves the mode as it was.
    if (fs::status(file, error).permissions() != ownerOnly)
        fs::permissions(file, ownerOnly, error);
}

} // namespace tessaly
