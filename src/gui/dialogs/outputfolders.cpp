// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/outputfolders.h"

#include <QStandardPaths>

#include <system_error>

namespace tessaly {

namespace {

// All three keys live in the "Conversions" section of the profile.
constexpr std::string_view kConversionsSection = "Conversions";
constexpr std::string_view kAsciiOutputFolder = "AsciiOutputFolder";
constexpr std::string_view kMetaStockOutputFolder = "MetaStockOutputFolder";
constexpr std::string_view kLastMetaStockFolder = "LastMetaStockFolder";

// Every kind other than Ascii maps to the MetaStock key.
std::string_view KeyOf(ConversionKind kind) {
    return kind == ConversionKind::Ascii ? kAsciiOutputFolder : kMetaStockOutputFolder;
}

std::filesystem::path DefaultOutputFolder(ConversionKind kind) {
    const std::filesystem::path documents =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
    return documents / "Tessaly" / (kind == ConversionKind::Ascii ? "ASCII" : "MetaStock");
}

bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    // weakly_canonical resolves the part of each path that exists and normalises the rest, so the
    // two folders need not exist to be compared.
    return std::filesystem::weakly_canonical(a, error) == std::filesystem::weakly_canonical(b, error);
}

void ShowProblem(MessageBoxes& messages, const std::string& text) {
    messages.Show(text, "", MessageButtons::Ok, MessageIcon::Warning);
}

} // namespace

std::filesystem::path OutputFolderFor(const Profile& profile, ConversionKind kind,
                                      const std::filesystem::path& dataFolder) {
    std::filesystem::path stored = profile.GetString(kConversionsSection, KeyOf(kind), "");
    // A stored path that is empty, relative or the library folder falls back to the default. For
    // example, a stored relative "out" gives the documents folder plus "Tessaly/ASCII" for Ascii.
    if (stored.empty() || !stored.is_absolute() || SameFolder(stored, dataFolder))
        return DefaultOutputFolder(kind);
    return stored;
}

void RememberOutputFolder(Profile& profile, ConversionKind kind, const std::filesystem::path& folder) {
    profile.WriteString(kConversionsSection, KeyOf(kind), folder.string());
    // Remembering a MetaStock output folder also records it as the last MetaStock folder.
    if (kind == ConversionKind::MetaStock)
        RememberMetaStockFolder(profile, folder);
}

std::filesystem::path LastMetaStockFolder(const Profile& profile) {
    // The result is empty when nothing is stored.
    return profile.GetString(kConversionsSection, kLastMetaStockFolder, "");
}

void RememberMetaStockFolder(Profile& profile, const std::filesystem::path& folder) {
    profile.WriteString(kConversionsSection, kLastMetaStockFolder, folder.string());
}

bool PrepareOutputFolder(const std::filesystem::path& folder, bool typedEmpty, MessageBoxes& messages) {
    if (typedEmpty) {
        ShowProblem(messages, "Type or choose the folder the converted files go to.");
        return false;
    }
    std::error_code error;
    // The error_code overload does not throw. A missing path gives a status that is neither a
    // directory nor existing, so it reaches the question below.
    const auto status = std::filesystem::status(folder, error);
    if (std::filesystem::is_directory(status))
        return true;
    if (std::filesystem::exists(status)) {
        ShowProblem(messages,
                    folder.string() + " is a file, not a folder. Choose a folder for the converted files.");
        return false;
    }
    const std::string question = "The folder " + folder.string() + " does not exist.\n\nCreate it?";
    // Any answer other than Yes leaves the folder missing and returns false.
    if (messages.Show(question, "", MessageButtons::YesNo, MessageIcon::Question) != MessageAnswer::Yes)
        return false;
    // create_directories also makes every missing parent. For /a/b/c with only /a present, it
    // makes both b and c.
    std::filesystem::create_directories(folder, error);
    if (error) {
        ShowProblem(messages,
                    "Could not create the folder " + folder.string() + ": " + error.message() + ".");
        return false;
    }
    return true;
}

} // namespace tessaly
