/*
 * Loads Qt's Korean catalogue into a translator owned by the application, whose object name marks
 * that the work is already done.
 */
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>

namespace varnok {

namespace {
const QString kTranslatorName = QStringLiteral("varnok-qt-korean");
}  // namespace

QString QtKoreanCatalogue() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ko.qm");
}

bool InstallQtKoreanTranslations() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return false;
    // The translator belongs to the application and lives as long as it does.
    if (app->findChild<QTranslator*>(kTranslatorName, Qt::FindDirectChildrenOnly)) return true;
    auto* translator = new QTranslator(app);
    translator->setObjectName(kTranslatorName);
    // The translator is offered to the application only after its catalogue has loaded.
    if (!translator->load(QtKoreanCatalogue()) ||
        !QCoreApplication::installTranslator(translator)) {
        // Deleting it also takes it out of the application's children, so a later call finds no
        // translator of that name and tries again.
        delete translator;
        std::fprintf(stderr,
                     "varnok: Qt's Korean texts (%s) could not be loaded; Qt's buttons and menus "
                     "stay English (package qt6-translations-l10n)\n",
                     qPrintable(QtKoreanCatalogue()));
        return false;
    }
    return true;
}

}  // namespace varnok
