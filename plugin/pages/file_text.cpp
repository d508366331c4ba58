#include "plugin/pages/file_text.h"

#include <algorithm>

namespace plugin {

QString withBels(const QString& text) {
    const QChar bel(7);
    QString t = text;
    t.replace(QStringLiteral("\n\r"), QString(bel));
    t.replace(QStringLiteral("\r\n"), QString(bel));
    t.replace(QLatin1Char('\n'), bel);
    t.replace(QLatin1Char('\r'), bel);
    return t;
}

std::optional<QString> notInFile(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].unicode() <= 0xFF) continue;
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        return text.mid(i, n);
    }
    return std::nullopt;
}

bool isFileSpace(QChar c) {
    const ushort u = c.unicode();
    return u == ' ' || u == '\t' || u == '\r' || u == '\n' || u == '\v' || u == '\f';
}

bool hasWhiteSpace(const QString& text) {
    return std::any_of(text.begin(), text.end(), isFileSpace);
}

bool isText(const QString& text) {
    for (QChar c : text) {
        const ushort u = c.unicode();
        if ((u < 32 && !isFileSpace(c)) || u == 127) return false;
    }
    return true;
}

QStringList firstWords(const QString& text, int count) {
    QStringList words;
    qsizetype i = 0;
    while (words.size() < count) {
        while (i < text.size() && isFileSpace(text[i])) ++i;
        if (i >= text.size()) break;
        const qsizetype start = i;
        while (i < text.size() && !isFileSpace(text[i])) ++i;
        words << text.mid(start, i - start);
    }
    return words;
}

std::optional<std::pair<QString, QString>> linearizationLineValues(const QString& line) {
    QStringList fields = line.split(QLatin1Char(','));
    if (fields.size() == 1) fields = line.simplified().split(QLatin1Char(' '));
    if (fields.size() != 2) return std::nullopt;
    return std::make_pair(fields[0].trimmed(), fields[1].trimmed());
}

}  // namespace plugin
