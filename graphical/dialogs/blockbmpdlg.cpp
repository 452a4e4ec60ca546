/*
 * Lets the user pick a bitmap file by typing its name or through an open dialog, and shows a
 * preview. Each change of the line edit stores the text in fileName_ and calls UpdatePreview.
 * UpdatePreview resolves the name through the bitmap folders, loads and shrinks the picture, and
 * on success rewrites fileName_ into the form the project keeps. On OK, done loads the file once
 * more and checks that the name fits a line of the project file, and the dialog stays open when
 * either check fails. The open dialog is held in a std::function, so it can be replaced.
 */
#include "graphical/dialogs/blockbmpdlg.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/utils.h"
#include "platform/qt/dialogs.h"
#include "platform/qt/failure.h"
#include "platform/system.h"

#include <cerrno>

namespace {

// Edge of the square preview label; larger pictures are shrunk to fit, smaller ones are shown at
// their own size.
constexpr int PreviewSize = 98;

// The bare name when the bitmap folders find the file by it; else the file's full path, the
// only way to find it again.
QString StoredBitmapName(const QString& path) {
    const QFileInfo file(path);
    const QFileInfo found(FindBitmapFile(file.fileName()));
    // The bare name is kept only when it leads to this very file. For "andere/eigen.bmp", the bare
    // "eigen.bmp" finds "Bitmaps/eigen.bmp", a different canonical path, so the full path is kept.
    if (found.isFile() && found.canonicalFilePath() == file.canonicalFilePath())
        return file.fileName();
    // A relative name is resolved against the current directory.
    return file.absoluteFilePath();
}

} // namespace

TBlockBitmapDlg::TBlockBitmapDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8("Auswahl eines externen Bitmaps"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("Geben Sie den Dateinamen des Bitmaps ein:"), this));
    eFileName = new QLineEdit(this);
    layout->addWidget(eFileName);
    layout->addWidget(new QLabel(QString::fromUtf8("W\xC3\xA4hlen Sie das Bitmap \xC3\xBC"
                                                   "ber den Dateidialog:"),
                                 this));
    bSelectFile = new QPushButton(QStringLiteral("&Durchsuchen..."), this);
    layout->addWidget(bSelectFile);
    PreviewImage = new QLabel(this);
    PreviewImage->setFixedSize(PreviewSize, PreviewSize);
    PreviewImage->setAlignment(Qt::AlignCenter);
    PreviewImage->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    layout->addWidget(PreviewImage, 0, Qt::AlignHCenter);
    auto* buttons = new QHBoxLayout;
    OkButton = new QPushButton(QStringLiteral("OK"), this);
    CancelButton = new QPushButton(QStringLiteral("Abbrechen"), this);
    OkButton->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);

    ConnectCommand(bSelectFile, this, &TBlockBitmapDlg::bSelectFileClick);
    // textChanged also fires when SetFileName changes the text, so a programmatic change previews
    // too. After that, FileName may hold the stored form while the line edit still shows the typed
    // text.
    connect(eFileName, &QLineEdit::textChanged, this, &TBlockBitmapDlg::eFileNameChange);
    ConnectCommand(OkButton, this, &QDialog::accept);
    ConnectCommand(CancelButton, this, &QDialog::reject);
    // The toolkit's dialog returns an empty name when it is cancelled, which becomes nullopt here.
    dlgFileSelect = [this](const QString& start) -> std::optional<QString> {
        const QString name = QFileDialog::getOpenFileName(
            this, QStringLiteral("Bitmap ausw\xE4hlen"), start,
            platform::QtFileFilter(QStringLiteral("Bitmapdateien (*.bmp)|*.bmp")));
        if (name.isEmpty())
            return std::nullopt;
        return name;
    };
}

void TBlockBitmapDlg::SetFileName(const QString& name) {
    fileName_ = name;
    eFileName->setText(name);
}

bool TBlockBitmapDlg::UpdatePreview() {
    const QString path = FindBitmapFile(fileName_);
    QImage image;
    // An empty path counts as a missing file. Every other reason comes from LoadImageFile and is
    // kept for the error message in done.
    previewError_ = path.isEmpty() ? ENOENT : LoadImageFile(path, image);
    if (previewError_) {
        PreviewImage->clear();
        return false;
    }
    // Only a picture larger than the label is scaled; with the aspect ratio kept, 300×150 becomes
    // 98×49.
    if (image.width() > PreviewSize || image.height() > PreviewSize)
        image = image.scaled(PreviewSize, PreviewSize, Qt::KeepAspectRatio);
    PreviewImage->setPixmap(QPixmap::fromImage(image));
    // fileName_ is rewritten only on success; a failure keeps the typed name for the error text.
    fileName_ = StoredBitmapName(path);
    return true;
}

void TBlockBitmapDlg::bSelectFileClick() {
    if (!dlgFileSelect)
        return;
    // The open dialog starts from the current name, which may be a bare name.
    const std::optional<QString> chosen = dlgFileSelect(fileName_);
    if (!chosen)
        return;
    SetFileName(*chosen);
    // setText emits no textChanged when the chosen name equals the current text, so the preview is
    // also loaded explicitly here.
    UpdatePreview();
}

void TBlockBitmapDlg::eFileNameChange(const QString& text) {
    fileName_ = text;
    UpdatePreview();
}

void TBlockBitmapDlg::done(int result) {
    // An empty name is accepted without any check and means the block has no own bitmap.
    if (result == QDialog::Accepted && !fileName_.isEmpty()) {
        // The file is loaded again at OK, so the check holds for the file as it is now, not as it
        // was at the last preview.
        if (!UpdatePreview()) {
            // Only NotAFileError gets the file error text. A missing file (ENOENT), one that is
            // too big, or content that is no picture all get the "no valid bitmap" message, as in
            // "nichtda.bmp ist keine gültige Bitmapdatei!".
            ShowError(previewError_ == platform::NotAFileError
                          ? FileErrorText(fileName_, previewError_)
                          : QStringLiteral("%1 ist keine g\xFCltige Bitmapdatei!").arg(fileName_));
            // Returning without QDialog::done keeps the dialog open.
            return;
        }
        // The name as the project keeps it, which may be the file's whole path.
        if (!CheckFileNameOnLine(fileName_))
            return;
    }
    QDialog::done(result);
}
