#include "dialogs/system/vclqttranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <cctype>

#include "dialogs/system/vclguithread.h"
#include "foundation/lang_reader.h"

namespace VclQtTranslation {

std::string LocaleOfLanguageFile(const std::string& path) {
    std::string data;
    try {
        data = LangReader::ReadContainer(path);
    } catch (...) {
        return {};
    }
    // The header line: "<lang-id>" <number> "<locale>"; the locale is the second quoted text.
    const size_t end = data.find('\n');
    const std::string line = data.substr(0, end);
    size_t quote = 0;
    std::string texts[2];
    for (int i = 0; i < 2; ++i) {
        const size_t open = line.find('"', quote);
        if (open == std::string::npos) return {};
        const size_t close = line.find('"', open + 1);
        if (close == std::string::npos) return {};
        texts[i] = line.substr(open + 1, close - open - 1);
        quote = close + 1;
    }
    // Only letters and the underscore make a locale name (it becomes part of a file name).
    for (char c : texts[1])
        if (!(std::isalpha(static_cast<unsigned char>(c)) || c == '_')) return {};
    return texts[1];
}

bool Apply(const std::string& languageFilePath) {
    const std::string locale = LocaleOfLanguageFile(languageFilePath);
    return VclGuiThread::Invoke([&locale] {
        // Never destroyed: a thread or a done call at exit may still use it
        // (foundation/msc_exit.h).
        static QPointer<QTranslator>& installed = *new QPointer<QTranslator>;
        if (installed) {
            QCoreApplication::removeTranslator(installed);
            delete installed;
        }
        if (locale.empty()) return false;
        // Dates, month names and numbers of Qt's own windows follow the language as well.
        QLocale::setDefault(QLocale(QString::fromStdString(locale)));
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (!translator->load(QLocale(QString::fromStdString(locale)), "qtbase", "_",
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            delete translator;
            return false;
        }
        QCoreApplication::installTranslator(translator);
        installed = translator;
        return true;
    });
}

}  // namespace VclQtTranslation
