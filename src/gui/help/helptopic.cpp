// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/help/helptopic.h"

#include "gui/help/helpfile.h"

#include <QVariant>
#include <QWidget>

namespace tessaly {

namespace {
// A dynamic property on the widget holds the topic, so any widget can carry one without a
// subclass.
constexpr char kHelpTopicProperty[] = "tessalyHelpTopic";
} // namespace

void SetHelpTopic(QWidget* widget, const QString& topic) {
    if (widget)
        widget->setProperty(kHelpTopicProperty, topic);
}

QString HelpTopicOf(const QWidget* widget) {
    // The loop walks up through parentWidget until it finds a non-empty topic. A null widget, or a
    // chain where none has one, gives an empty string.
    for (; widget; widget = widget->parentWidget()) {
        QString topic = widget->property(kHelpTopicProperty).toString();
        if (!topic.isEmpty())
            return topic;
    }
    return {};
}

void ShowHelpOf(const HelpFile& help, QWidget* widget) {
    const QString topic = HelpTopicOf(widget);
    help.ShowTopic(widget, topic.isEmpty() ? QString::fromLatin1(HelpFile::kContentsTopic) : topic);
}

} // namespace tessaly
