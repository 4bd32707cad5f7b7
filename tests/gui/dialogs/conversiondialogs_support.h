// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/convert/conversionoptionholder.h"
#include "support/modaldialogs.h"
#include "support/scriptedmessageboxes.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTimer>
#include <QWidget>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace tessaly {

// How QCOMPARE shows an option that differs: its sixteen values by name.
inline char* toString(const ConversionOption& option) {
    std::string text;
    for (const ConversionOptionField& field : kConversionOptionFields) {
        text += std::string(field.name) + '=';
        const StoredOptionValue value = field.Get(option);
        // Each value is an int or a string; strings are put in quotes, so an empty or blank value
        // still shows in the failure message.
        if (const auto* number = std::get_if<int>(&value))
            text += std::to_string(*number);
        else
            text += '"' + std::get<std::string>(value) + '"';
        text += ' ';
    }
    // One more byte than the text, for the terminating NUL that memcpy copies with it.
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

} // namespace tessaly

namespace tessaly::test {

// The program's current option, as a test holds it.
class HeldOption final : public ConversionOptionHolder {
public:
    // Keeps the option in memory: SetCurrentOption replaces it and CurrentOption returns a copy of
    // it.
    explicit HeldOption(ConversionOption option = {})
        : option_(std::move(option)) {}
    ConversionOption CurrentOption() const override { return option_; }
    void SetCurrentOption(const ConversionOption& option) override { option_ = option; }

private:
    ConversionOption option_;
};

// Makes the artifacts folder, which is harmless when it already exists, and saves a grab of the
// widget there; the format follows the file's extension, and a failed save does not fail the test.
inline void SaveScreenshot(QWidget& widget, const QString& name) {
    QDir().mkpath(QStringLiteral(TESSALY_ARTIFACTS_DIR));
    widget.grab().save(QStringLiteral(TESSALY_ARTIFACTS_DIR "/") + name);
}

} // namespace tessaly::test
