/*
 * Opens a non-blocking dialog for picking existing audio files, filtered to the supported
 * extensions in both cases. It hands the chosen URLs to `done`, or an empty list when the dialog
 * is not accepted.
 */
#include "ui/library/ImportFileChooser.h"

#include "model/AudioImportSupport.h"
#include "ui/eon/EonFileDialog.h"

#include <QFileDialog>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kivo {

void DialogImportFileChooser::chooseAudioFiles(
    QWidget* parent, std::function<void(QList<QUrl>)> done)
{
    QFileDialog* dialog = makeEonFileDialog(parent, u"Import Songs"_s, u"music"_s);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    setEonFileDialogAcceptLabel(dialog, u"Import"_s);
    QStringList extensions = AudioImportSupport::supportedAudioExtensions().values();
    // Sorting gives the filter text a fixed order.
    std::sort(extensions.begin(), extensions.end());
    QStringList patterns;
    for (const QString& extension : std::as_const(extensions)) {
        // The dialog matches case-sensitively; "SONG.MP3" is an mp3 too.
        patterns << u"*."_s + extension << u"*."_s + extension.toUpper();
    }
    dialog->setNameFilter(u"Audio Files (%1)"_s.arg(patterns.join(u' ')));
    // The dialog is the connection's context, so the handler goes with it; `done` is captured by
    // copy.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
        done(result == QDialog::Accepted ? dialog->selectedUrls() : QList<QUrl>());
    });
    // `open()` returns at once; the result arrives only through the `finished` handler.
    dialog->open();
}

} // namespace kivo
