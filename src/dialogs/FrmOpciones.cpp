/*
 * Builds the options window and moves its values between the controls, the shared state, the
 * settings file and the holder of the hot keys. The recording options are read when the window is
 * built and written back on finished(), if they differ from the stored copies. A chosen folder is
 * taken over at once, without waiting for the window to close. The hot keys are loaded from the
 * holder at each showing and handed back only by accept(), which closes the window if they are
 * taken.
 */
#include "dialogs/FrmOpciones.h"

#include "capture/AppPaths.h"
#include "capture/CaptureTypes.h"
#include "capture/NamePattern.h"
#include "capture/PrivateProfile.h"
#include "capture/SettingsKeys.h"
#include "capture/SharedState.h"
#include "dialogs/DialogLook.h"
#include "dialogs/HotKeyHolder.h"
#include "kinds/CaptureKinds.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>

namespace lv {

const QString TFrmOpciones::kPatternHelp = QStringLiteral(
    "%d = Dia\n%m = Mes\n%a = Año\n%h = Hora\n%m = Minuto\n%s = Segundo\n"
    "%titulo = Título de la ventana activa\n%n = Número de captura\n\n"
    "(Boton derecho para ver formatos predefinidos)");

// The order matters in places: Panel1 comes first because addLabel() and addKeyField() put their
// widgets on it, and the recording controls must all exist before ReadRecordingOptions() fills
// them.
TFrmOpciones::TFrmOpciones(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
            | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("FrmOpciones"));
    setWindowTitle(QStringLiteral("Opciones"));
    setFont(DialogFont());
    setFixedSize(296, 402);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setFrameShadow(QFrame::Raised);
    Panel1->setGeometry(8, 8, 281, 381);

    Label1 = addLabel("Label1", QStringLiteral("Paleta de colores (para GIFs):"), 8, 8);
    ComboPaleta = new QComboBox(Panel1);
    ComboPaleta->setObjectName(QStringLiteral("ComboPaleta"));
    ComboPaleta->setEditable(false);
    ComboPaleta->addItems({QStringLiteral("Optimizada"), QStringLiteral("256 colores"), QStringLiteral("4 grises"),
        QStringLiteral("Monocromo")});
    // Has to follow addItems(), since an empty list has no index to select.
    ComboPaleta->setCurrentIndex(kDefaultGifPaletteIndex);
    ComboPaleta->setGeometry(8, 24, 108, 21);

    Label3 = addLabel("Label3", QStringLiteral("Calidad (para JPGs):"), 8, 56);
    Label5 = addLabel("Label5", QStringLiteral("más compresión.."), 8, 76);
    CompresionJPG = new QSlider(Qt::Horizontal, Panel1);
    CompresionJPG->setObjectName(QStringLiteral("CompresionJPG"));
    // The range is set before the value because a slider clips its value to the current range, and
    // Qt's initial range ends at 99: a quality of 100 set first would become 99.
    CompresionJPG->setRange(1, 100);
    CompresionJPG->setValue(kDefaultJpegQuality);
    CompresionJPG->setTickPosition(QSlider::TicksBelow);
    CompresionJPG->setTickInterval(99);   // marks at 1 and 100 only
    CompresionJPG->setGeometry(89, 73, 121, 25);
    Label4 = addLabel("Label4", QStringLiteral("..más calidad"), 212, 78);
    for (QLabel* hint : {Label5, Label4}) {
        QPalette palette = hint->palette();
        palette.setColor(QPalette::WindowText, kDesktopColour);
        hint->setPalette(palette);
    }

    Label2 = addLabel("Label2", QStringLiteral("Nombre de los archivos:"), 8, 105);
    EditNombres = new QLineEdit(QString::fromLatin1(kDefaultNamePattern), Panel1);
    EditNombres->setObjectName(QStringLiteral("EditNombres"));
    EditNombres->setGeometry(8, 122, 187, 21);
    EditNombres->setToolTip(kPatternHelp);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Formatospredefinidos1 = PopupMenu1->addAction(QStringLiteral("- Formatos predefinidos -"));
    Formatospredefinidos1->setObjectName(QStringLiteral("Formatospredefinidos1"));
    // Disabled, so the entry serves as a heading for the patterns below it and cannot be chosen.
    Formatospredefinidos1->setEnabled(false);
    m1 = addPreset("m1", QStringLiteral("%d-%m-%a %h.%m.%s (%titulo)"));
    m2 = addPreset("m2", QStringLiteral("%d-%m-%a %h.%m.%s %n"));
    dman1 = addPreset("dman1", QStringLiteral("%d-%m-%a %n"));
    m4 = addPreset("m4", QStringLiteral("%titulo - %n"));
    m5 = addPreset("m5", QStringLiteral("%n"));
    // Replaces the line edit's standard context menu with the presets. The signal gives a position
    // inside the field, while popup() wants screen coordinates, hence mapToGlobal().
    EditNombres->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(EditNombres, &QLineEdit::customContextMenuRequested, this,
        [this](const QPoint& pos) { PopupMenu1->popup(EditNombres->mapToGlobal(pos)); });

    SpeedButton1 = new QToolButton(Panel1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("ver..."));
    SpeedButton1->setToolTip(QStringLiteral("Ver como quedaria el nombre del archivo"));
    SpeedButton1->setGeometry(198, 122, 35, 21);
    connect(SpeedButton1, &QToolButton::clicked, this, &TFrmOpciones::SpeedButton1Click);

    Label6 = addLabel("Label6", QStringLiteral("Carpera para guardar las capturas:"), 8, 157);
    carpetaCapturas = new QLineEdit(Panel1);
    carpetaCapturas->setObjectName(QStringLiteral("carpetaCapturas"));
    carpetaCapturas->setGeometry(8, 176, 187, 21);
    // The folder in the shared state is passed as the fallback for a settings file without this
    // entry. Only the field is filled here; the shared state is left as it is.
    carpetaCapturas->setText(GetPrivateProfileString(settings::kSection, settings::kCapturesFolder,
        SharedState().CapturesFolder, SettingsFilePath()));

    SpeedButton2 = new QToolButton(Panel1);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("..."));
    SpeedButton2->setToolTip(QStringLiteral("Examinar..."));
    SpeedButton2->setGeometry(198, 176, 35, 21);
    connect(SpeedButton2, &QToolButton::clicked, this, &TFrmOpciones::SpeedButton2Click);

    Label7 = addLabel("Label7", QStringLiteral("Cuadros por segundo (GIF animado):"), 8, 211);
    SpinCuadros = new QSpinBox(Panel1);
    SpinCuadros->setObjectName(QStringLiteral("SpinCuadros"));
    // These are the same limits ReadRecordingOptions() checks against, so a rate it accepts is not
    // clipped when it reaches the spin box.
    SpinCuadros->setRange(kMinRecordFps, kMaxRecordFps);
    SpinCuadros->setGeometry(8, 229, 50, 21);
    CheckPuntero = new QCheckBox(QStringLiteral("Mostrar puntero"), Panel1);
    CheckPuntero->setObjectName(QStringLiteral("CheckPuntero"));
    CheckPuntero->setGeometry(80, 229, 125, 21);
    ComboGrabacion = new QComboBox(Panel1);
    ComboGrabacion->setObjectName(QStringLiteral("ComboGrabacion"));
    // The entries are added in the order of kRecordingFormats, so a position in the list is also
    // an index into that array. ReadRecordingOptions() and recordingFormat() both rely on this;
    // sorting the list or adding an entry by hand would break them.
    for (const RecordingFormatNames& names : kRecordingFormats)
        ComboGrabacion->addItem(LabelFor(names.format));
    // Beside the pointer's box: the compact box below needs the whole row.
    ComboGrabacion->setGeometry(209, 229, 64, 21);
    ComboGrabacion->setAccessibleName(QStringLiteral("Formato de las grabaciones"));
    ComboGrabacion->setToolTip(QStringLiteral("GIF se abre en todas partes; WebP ocupa menos y lo abren los "
                                              "navegadores."));
    CheckCompacto = new QCheckBox(QStringLiteral("Compacto (archivos más pequeños)"), Panel1);
    CheckCompacto->setObjectName(QStringLiteral("CheckCompacto"));
    CheckCompacto->setGeometry(8, 253, 265, 21);
    CheckCompacto->setToolTip(QStringLiteral("GIF: los colores pueden variar un poco; los bordes del texto se "
                                             "mantienen exactos. WebP: con pérdida, como una foto."));
    ReadRecordingOptions();
    // finished() follows reject() as well as accept(), so changed recording options are kept even
    // when the window is cancelled. The hot keys differ: they need accept(). Connecting after the
    // first read means the stored copies are already set when the slot runs.
    connect(this, &QDialog::finished, this, &TFrmOpciones::WriteRecordingOptions);

    Label8 = addLabel("Label8", QStringLiteral("Hot-key para capturar:"), 8, 287);
    HotKeyCapturar = addKeyField("HotKeyCapturar", Label8, 284);
    Label9 = addLabel("Label9", QStringLiteral("Hot-key para grabar GIF:"), 8, 314);
    HotKeyGrabar = addKeyField("HotKeyGrabar", Label9, 311);

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("Aceptar"), Panel1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(96, 345, 81, 26);
    BitBtn1->setDefault(true);
    // accept() is virtual, so this connection reaches the override below and the hot keys are
    // dealt with before the window closes.
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

QLabel* TFrmOpciones::addLabel(const char* name, const QString& text, int left, int top)
{
    auto* label = new QLabel(text, Panel1);
    label->setObjectName(QString::fromLatin1(name));
    label->move(left, top);
    label->adjustSize();
    return label;
}

// Makes a key field that stays disabled until setHotKeyHolder() is given a holder. The label must
// already have its text and must end in a colon, since the last character is cut off for the
// accessible name: "Hot-key para capturar:" gives "Hot-key para capturar".
QKeySequenceEdit* TFrmOpciones::addKeyField(const char* name, QLabel* label, int top)
{
    auto* field = new QKeySequenceEdit(Panel1);
    field->setObjectName(QString::fromLatin1(name));
    field->setGeometry(140, top, 133, 21);
    field->setEnabled(false);
    // Screen readers name the field by its label, without the colon.
    field->setAccessibleName(label->text().chopped(1));
    label->setBuddy(field);
    return field;
}

// A null holder is allowed: it disables both fields and, through showHeldKeys(), empties them.
void TFrmOpciones::setHotKeyHolder(IHotKeyHolder* holder)
{
    hotKeys_ = holder;
    HotKeyCapturar->setEnabled(holder != nullptr);
    HotKeyGrabar->setEnabled(holder != nullptr);
    showHeldKeys();
}

// Overwrites whatever is in the two fields with the holder's current keys, so keys typed but not
// accepted are lost here.
void TFrmOpciones::showHeldKeys()
{
    if (!hotKeys_) {
        HotKeyCapturar->clear();
        HotKeyGrabar->clear();
        return;
    }
    HotKeyCapturar->setKeySequence(QKeySequence(hotKeys_->captureKey()));
    HotKeyGrabar->setKeySequence(QKeySequence(hotKeys_->recordKey()));
}

void TFrmOpciones::showEvent(QShowEvent* event)
{
    showHeldKeys();
    QDialog::showEvent(event);
}

// When applyHotKeys() returns false, the base class is not called: the window stays open and
// finished() is not emitted, so the recording options are not written yet either.
void TFrmOpciones::accept()
{
    if (applyHotKeys())
        QDialog::accept();
}

// Returns true when the window may close. That covers having no holder and having unchanged keys,
// as well as new keys that the holder took.
bool TFrmOpciones::applyHotKeys()
{
    if (!hotKeys_)
        return true;
    const QKeySequence capture = HotKeyCapturar->keySequence();
    const QKeySequence record = HotKeyGrabar->keySequence();
    // Both keys must match to skip the holder; if only one was changed, the pair is handed over
    // together.
    if (capture == QKeySequence(hotKeys_->captureKey()) && record == QKeySequence(hotKeys_->recordKey()))
        return true;
    // Starts as a refusal with HotKeyRefusal()'s message. Only when that message is empty is the
    // holder asked, and its answer then replaces this one. So a pair refused here never reaches
    // takeKeys(), and taken stays false.
    HotKeysTaken answer{false, HotKeyRefusal(capture, record)};
    // Index 0 is the first key combination of each sequence; a key field can hold several, but one
    // is passed on.
    if (answer.message.isEmpty())
        answer = hotKeys_->takeKeys(capture[0], record[0]);
    if (!answer.message.isEmpty()) {
        // A message does not have to mean refusal. With taken true and notActive true the user
        // sees a warning, yet the function returns true and the window closes; with taken true and
        // notActive false the same box is plain information.
        const bool warn = !answer.taken || answer.notActive;
        QMessageBox box(warn ? QMessageBox::Warning : QMessageBox::Information,
            warn ? QStringLiteral("Hot-key no activada") : QStringLiteral("Lentevisor"), answer.message,
            QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
    return answer.taken;
}

// The menu entry's text is the pattern itself, and choosing it replaces the whole content of
// EditNombres. The lambda keeps its own copy of the pattern, because the reference passed in need
// not live until the click.
QAction* TFrmOpciones::addPreset(const char* name, const QString& pattern)
{
    QAction* action = PopupMenu1->addAction(pattern);
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this, [this, pattern] { EditNombres->setText(pattern); });
    return action;
}

void TFrmOpciones::SpeedButton1Click()
{
    // No real window is asked for its title here; a fixed sample text takes its place in the
    // preview.
    const QString name = ExpandNamePattern(EditNombres->text(), QStringLiteral("Título de la ventana"));
    QMessageBox box(QMessageBox::Information, QStringLiteral("Vista previa"), name, QMessageBox::Ok, this);
    // Pattern and name are free text, and the message box would otherwise guess whether to render
    // them as rich text.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void TFrmOpciones::SpeedButton2Click()
{
    if (!FolderDialog.Execute(this))
        return;
    UseChosenFolder(FolderDialog.SelectedFolder);
}

// Checks the path before anything is changed, so an empty path, a missing folder or a plain file
// leaves the field, the shared state and the settings file as they were.
void TFrmOpciones::UseChosenFolder(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isDir()) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Error"), QStringLiteral("Carpeta no válida"),
            QMessageBox::Ok, this);
        box.exec();
        return;
    }
    // The folder is kept with exactly one added slash where it had none: "/tmp/caps" becomes
    // "/tmp/caps/", and "/tmp/caps/" stays as it is.
    const QString folder = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    carpetaCapturas->setText(folder);
    SharedState().CapturesFolder = folder;
    const QString settingsFile = SettingsFilePath();
    if (!WritePrivateProfileString(settings::kSection, settings::kCapturesFolder, folder, settingsFile)) {
        // The folder is used for this run all the same; only keeping it failed.
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Lentevisor"),
            QStringLiteral("No se pudo guardar la carpeta en el archivo de configuración:\n") + settingsFile,
            QMessageBox::Ok, this);
        box.exec();
    }
}

// Reads the four values, replaces unusable ones by their defaults, and puts the results in both
// the stored copies and the controls. Because the copies hold the corrected values, a bad entry in
// the file does not count as a change: it stays there until the user alters one of the options.
void TFrmOpciones::ReadRecordingOptions()
{
    const TProfileFile file(SettingsFilePath());
    bool ok = false;
    const int fps = file.readString(settings::kSection, settings::kRecordFps, {}).trimmed().toInt(&ok);
    // A missing entry reads as empty text, for which toInt() sets ok to false. Text such as "12.5"
    // fails the same way, and a whole number outside the limits gives the default, not the nearest
    // limit.
    storedFps_ = ok && fps >= kMinRecordFps && fps <= kMaxRecordFps ? fps : kDefaultRecordFps;
    const QString pointer = file.readString(settings::kSection, settings::kRecordPointer, {}).trimmed();
    // Only the exact texts "0" and "1" are understood; anything else, "true" included, gives the
    // default.
    storedPointer_ = pointer == QLatin1String("0") ? false
        : pointer == QLatin1String("1")            ? true
                                                   : kDefaultRecordPointer;
    const QString compact = file.readString(settings::kSection, settings::kRecordCompact, {}).trimmed();
    storedCompact_ = compact == QLatin1String("1") ? true
        : compact == QLatin1String("0")            ? false
                                                   : kDefaultRecordCompact;
    const QString format = file.readString(settings::kSection, settings::kRecordFormat, {}).trimmed();
    storedFormat_ = RecordingFormatFromSettingsName(format).value_or(kDefaultRecordingFormat);
    SpinCuadros->setValue(storedFps_);
    CheckPuntero->setChecked(storedPointer_);
    CheckCompacto->setChecked(storedCompact_);
    // Turns the format back into its list position by searching the array the list was filled
    // from.
    for (std::size_t i = 0; i < kRecordingFormats.size(); ++i)
        if (kRecordingFormats[i].format == storedFormat_)
            ComboGrabacion->setCurrentIndex(static_cast<int>(i));
}

// currentIndex() is -1 when nothing is selected, so the index is checked at both ends before it is
// used on the array.
RecordingFormat TFrmOpciones::recordingFormat() const
{
    const int index = ComboGrabacion->currentIndex();
    return index >= 0 && index < static_cast<int>(kRecordingFormats.size())
        ? kRecordingFormats[static_cast<std::size_t>(index)].format
        : kDefaultRecordingFormat;
}

void TFrmOpciones::WriteRecordingOptions()
{
    // Leaves the file untouched unless at least one of the four options differs from its stored
    // copy.
    if (SpinCuadros->value() == storedFps_ && CheckPuntero->isChecked() == storedPointer_
        && CheckCompacto->isChecked() == storedCompact_ && recordingFormat() == storedFormat_)
        return;
    // The copies are updated before writing, so the next close compares with the values chosen
    // now. storedFormat_ in particular must be set by then, as its name is written from the copy
    // below.
    storedFps_ = SpinCuadros->value();
    storedPointer_ = CheckPuntero->isChecked();
    storedCompact_ = CheckCompacto->isChecked();
    storedFormat_ = recordingFormat();
    // One pass over the file; a file that cannot be written keeps the old
    // values, and this run goes on with the new ones.
    TProfileFile file(SettingsFilePath());
    // All four entries are written even if one changed, the boxes as the same "1" and "0" that
    // ReadRecordingOptions() accepts.
    file.writeString(settings::kSection, settings::kRecordFps, QString::number(SpinCuadros->value()));
    file.writeString(settings::kSection, settings::kRecordPointer,
        CheckPuntero->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    file.writeString(settings::kSection, settings::kRecordCompact,
        CheckCompacto->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    file.writeString(settings::kSection, settings::kRecordFormat, SettingsNameFor(storedFormat_));
    file.save();
}

} // namespace lv
