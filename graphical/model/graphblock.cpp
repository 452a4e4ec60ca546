/*
 * Implements the two block kinds in a cell: engine-bound blocks with a type, a parameter text, an
 * optional own picture and numbered input wires, and comment blocks with a text and a font.
 * FindBlockClass maps the alias read from a file to a factory for either kind. A graph block is
 * read through LoadOwnLine, which collects the type and picture name in reading_; LoadFreeLines
 * applies them afterwards. SyncWithEngine runs first with addPass true to create the engine block,
 * then without it to connect wires and pass the parameter.
 */
#include "graphical/model/graphblock.h"

#include <QFontMetrics>
#include <QPainter>

#include <cerrno>
#include <cstring>
#include <map>

#include "framework/utils.h"
#include "graphical/dialogs/blockbmpdlg.h"
#include "graphical/dialogs/commentblockdialog.h"
#include "graphical/model/blockcatalogue.h"
#include "graphical/model/blocklist.h"
#include "platform/qt/ansi.h"
#include "platform/qt/dialogs.h"
#include "platform/system.h"

namespace {

// Factories registered in FindBlockClass; each returns a new block of its kind with the given ID
// and engine.
std::unique_ptr<TBlock> NewGraphBlock(int32_t id, EngineHandle engine) {
    return std::make_unique<TGraphBlock>(id, engine);
}
std::unique_ptr<TBlock> NewTextBlock(int32_t id, EngineHandle engine) {
    return std::make_unique<TTextBlock>(id, engine);
}

// The parameter text's lines as they stand between CR LF.
TLines ParamLines(const std::string& text) {
    // Splits only at CR LF, so a lone LF stays inside a line. "a\r\nb" gives "a" and "b"; a text
    // ending in CR LF gives a final empty line; an empty text gives one empty line.
    TLines lines;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find("\r\n", start);
        if (at == std::string::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, at - start));
        start = at + 2;
    }
}

// What a block without a picture shows of its text in the width: the whole text where it fits,
// else its first 12 characters cut to the width, and "...". A parameter may be megabytes long:
// it is measured piece by piece only until the pieces pass the width, or pass as many
// characters as the width has pixels (characters without width), and then counts as wider.
QString ShownParam(std::string_view text, const QFontMetrics& metrics, int available) {
    constexpr size_t Piece = 256;
    QString shown;
    int64_t width = 0;
    size_t at = 0;
    // Stops when the text runs out, when the summed width passes available, or when more
    // characters than available pixels were taken. With available 100 and a 300-character text of
    // zero-width characters, the first 256-character piece is taken, at becomes 256, which exceeds
    // 100, and the loop ends with the text counted as too wide.
    for (; at < text.size() && width <= available && int64_t(at) <= available; at += Piece) {
        const QString piece = platform::AnsiToQString(text.substr(at, Piece));
        width += metrics.horizontalAdvance(piece);
        shown += piece;
    }
    // The whole text is shown only if every piece was taken and the joined string, measured again
    // as a whole, fits.
    if (at >= text.size() && metrics.horizontalAdvance(shown) <= available)
        return shown;
    // Falls back to a prefix: at most 12 characters, shortened one character at a time until it
    // fits with the dots.
    shown = platform::AnsiToQString(text.substr(0, 12));
    available -= metrics.horizontalAdvance(QStringLiteral("..."));
    // A rectangle narrower than "..." leaves the dots alone.
    while (!shown.isEmpty() && metrics.horizontalAdvance(shown) > available)
        shown.chop(1);
    return shown + QStringLiteral("...");
}

// The largest size the font dialogs offer.
constexpr int MaxFontSize = 1638;
// The start of a font or file name that is looked up: a longer name names no font or file.
constexpr size_t MaxNameUsed = 4096;

} // namespace

// Zero-padded to two digits: 3 gives "03" and 12 gives "12"; used to name an input in wire
// reports.
std::string InputNumberText(int input) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", input);
    return text;
}

// Any alias other than the two listed gives null, and the caller has to handle it.
TBlockFactory FindBlockClass(const std::string& alias) {
    static const std::map<std::string, TBlockFactory> classes = {{"GraphBlock", NewGraphBlock},
                                                                 {"TextBlock", NewTextBlock}};
    auto found = classes.find(alias);
    return found == classes.end() ? nullptr : found->second;
}

// The stored value holds red in the low byte, green in the next and blue in the third; 0x00FF8000
// gives red 0, green 0x80 and blue 0xFF.
QColor ColorFromWindows(uint32_t value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// Inverse of ColorFromWindows; the alpha channel is dropped.
uint32_t ColorToWindows(const QColor& color) {
    return uint32_t(color.red()) | uint32_t(color.green()) << 8 | uint32_t(color.blue()) << 16;
}

// ---- engine-bound blocks

TGraphBlock::TGraphBlock(int32_t id, EngineHandle engine) : TBlock(id, engine), Engine(engine) {}

TGraphBlock::~TGraphBlock() = default;

// The catalogue picture is taken before UpdateSize, so the new block's rectangle gets the
// picture's size.
std::unique_ptr<TGraphBlock> TGraphBlock::CreateTyped(int32_t id, EngineHandle engine, int typeId) {
    auto block = std::make_unique<TGraphBlock>(id, engine);
    block->TypeId = typeId;
    block->TakeCatalogueBitmap();
    block->UpdateSize();
    return block;
}

// A block read without a type line is unknown. With a type line it is unknown only when a
// non-empty catalogue lacks that type, so an empty catalogue accepts every type.
bool TGraphBlock::UnknownType() const {
    return !HasType || (!BlockCatalogue().Types().empty() && FindBlockTyp(TypeId) == nullptr);
}

// Drops any own picture and points bitmap_ at the catalogue picture for TypeId; UpdateSize and
// Draw both handle a null pointer.
void TGraphBlock::TakeCatalogueBitmap() {
    OwnBitmap = false;
    ownBitmap_ = QImage();
    bitmap_ = GetBlockBitmap(TypeId);
}

void TGraphBlock::AssignTo(TBlock& target) const {
    TBlock::AssignTo(target);
    auto& copy = static_cast<TGraphBlock&>(target);
    copy.TypeId = TypeId;
    copy.HasType = HasType;
    // The copy takes its catalogue picture first, and only an own picture loaded here replaces it.
    copy.TakeCatalogueBitmap();
    copy.BmpFile = BmpFile;
    // The picture loaded, not its file read again: a copy never reports a picture.
    if (OwnBitmap) {
        copy.OwnBitmap = true;
        copy.ownBitmap_ = ownBitmap_;
        // bitmap_ must point at the copy's own image and not at the source's, because each block
        // keeps its own ownBitmap_.
        copy.bitmap_ = &copy.ownBitmap_;
    }
    // Every slot is set, empty ones included, so a wire the target had at an input that is empty
    // here is removed. Copied wires are made visible.
    for (int i = 0; i < MaxInputs; ++i) {
        std::unique_ptr<TInputLine> wire;
        if (inputs_[i]) {
            wire = std::make_unique<TInputLine>();
            wire->Assign(*inputs_[i]);
            wire->Hidden = false;
        }
        copy.SetInputLine(i, std::move(wire));
    }
    copy.ParamText = ParamText;
    copy.HasParam = HasParam;
    copy.IndexLabel = IndexLabel;
}

// Union of the bounds of every present wire; with no wires the result is a default TRect.
TRect TGraphBlock::GetWiresRect() const {
    TRect r;
    for (const auto& wire : inputs_) {
        if (wire)
            r = UnionRects(r, wire->Bounds);
    }
    return r;
}

// An index outside 0..MaxInputs-1 gives null, just like an empty slot.
TInputLine* TGraphBlock::GetInput(int index) const {
    return index >= 0 && index < MaxInputs ? inputs_[index].get() : nullptr;
}

// Ignores indices out of range. A null wire empties the slot, and InputCount is recounted after
// each change.
void TGraphBlock::SetInputLine(int index, std::unique_ptr<TInputLine> wire) {
    if (index < 0 || index >= MaxInputs)
        return;
    inputs_[index] = std::move(wire);
    CountInputs();
}

void TGraphBlock::CountInputs() {
    InputCount = 0;
    for (const auto& wire : inputs_)
        InputCount += wire ? 1 : 0;
}

// Re-routes each wire's start to the listed block whose ID equals the wire's SourceId; true when
// any wire moved.
bool TGraphBlock::RerouteWireStarts(const std::vector<TBlock*>& blocks) {
    bool moved = false;
    for (const auto& wire : inputs_) {
        if (!wire)
            continue;
        for (TBlock* block : blocks) {
            if (block->ID == wire->SourceId && wire->RouteStart(block->Rect))
                moved = true;
        }
    }
    return moved;
}

bool TGraphBlock::RerouteWireEnds() {
    bool moved = false;
    for (const auto& wire : inputs_) {
        if (wire && wire->RouteEnd(Rect))
            moved = true;
    }
    return moved;
}

// Kind 0 is the parameter and kind 1 the picture, as in EditData, GetData and SetData; the engine
// decides for each, and other kinds cannot be edited.
bool TGraphBlock::CanEditData(int kind) const {
    if (kind == 0)
        return MoltraneGetBlockParam(Engine, ID) != nullptr;
    if (kind == 1)
        return MoltraneHasBlockUserBitmap(Engine, ID);
    return false;
}

bool TGraphBlock::CanBeWireSource() const {
    return MoltraneCanConnectBlocks(Engine, ID, 0);
}

bool TGraphBlock::HasMapCode() const {
    return MoltraneGetMapCode(Engine, ID) > 0;
}

// Own wires are tested in input order, so the lowest hit input wins. Only when none is hit does
// the base class test.
bool TGraphBlock::InputHitTest(QPoint p, int& index, TInputLine*& wire) const {
    for (int i = 0; i < MaxInputs; ++i) {
        if (inputs_[i] && inputs_[i]->HitTest(p)) {
            index = i;
            wire = inputs_[i].get();
            return true;
        }
    }
    return TBlock::InputHitTest(p, index, wire);
}

// Empties every input whose wire comes from one of the given blocks; true when any was removed.
bool TGraphBlock::DropInputsFrom(const std::vector<TBlock*>& blocks) {
    bool dropped = false;
    for (int i = 0; i < MaxInputs; ++i) {
        if (!inputs_[i])
            continue;
        for (TBlock* block : blocks) {
            if (block->ID == inputs_[i]->SourceId) {
                SetInputLine(i, nullptr);
                dropped = true;
                break;
            }
        }
    }
    return dropped;
}

bool TGraphBlock::HasInputFrom(const std::vector<TBlock*>& blocks) const {
    for (const auto& wire : inputs_) {
        if (!wire)
            continue;
        for (TBlock* block : blocks) {
            if (block->ID == wire->SourceId)
                return true;
        }
    }
    return false;
}

// save and restore keep the composition mode from affecting later drawing on the same painter.
void TGraphBlock::DrawWires(QPainter& canvas) const {
    canvas.save();
    canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (const auto& wire : inputs_) {
        if (wire)
            wire->Draw(canvas);
    }
    canvas.restore();
}

void TGraphBlock::Draw(QPainter& canvas) const {
    const TCellDisplay& display = CellDisplay();
    canvas.save();
    const QRect target(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
    if (bitmap_ && !bitmap_->isNull()) {
        // Magenta is the pictures' transparent colour; the cell background shows through.
        QImage picture = bitmap_->convertToFormat(QImage::Format_ARGB32);
        const QRgb magenta = qRgb(255, 0, 255);
        const QRgb background = display.CellBackgnd.rgb();
        for (int y = 0; y < picture.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x) {
                // Compared without alpha, so every magenta pixel becomes the cell background
                // colour, made opaque by rgb().
                if ((row[x] & 0xFFFFFF) == (magenta & 0xFFFFFF))
                    row[x] = background;
            }
        }
        canvas.drawImage(target, picture);
        if (display.BlockIndicesVisible && !IndexLabel.empty()) {
            const QString label = platform::AnsiToQString(IndexLabel);
            const QFontMetrics metrics(canvas.font());
            const int width = metrics.horizontalAdvance(label);
            // The label sits at the top-right corner on a background 4 pixels wider than the text,
            // with the text 2 pixels in from the right edge.
            canvas.fillRect(QRect(Rect.Right - width - 4, Rect.Top, width + 4, metrics.height()),
                            display.IndexBackgnd);
            canvas.setPen(display.IndexColor);
            canvas.drawText(Rect.Right - 2 - width, Rect.Top + metrics.ascent(), label);
        }
    } else {
        const QFontMetrics metrics(canvas.font());
        const QString text =
            ShownParam(ParamText.empty() ? std::string_view("???") : std::string_view(ParamText),
                       metrics, Rect.Width() - 2);
        canvas.setBrush(Qt::yellow);
        canvas.setPen(QPen(display.CellGridColor, 1));
        canvas.drawRect(Rect.Left + 1, Rect.Top + 1, Rect.Width() - 3, Rect.Height() - 3);
        canvas.setBrush(Qt::NoBrush);
        canvas.setPen(QColor(0, 0, 128));
        // Clipped to the rectangle, since the cut text with its dots can still be wider than the
        // block.
        canvas.setClipRect(target, Qt::IntersectClip);
        const int x = Rect.Left + Rect.Width() / 2 - metrics.horizontalAdvance(text) / 2;
        const int y = Rect.Top + (Rect.Height() - metrics.height()) / 2;
        canvas.drawText(x, y + metrics.ascent(), text);
    }
    canvas.restore();
}

bool TGraphBlock::EditData(int kind, bool& changed) {
    changed = false;
    if (kind == 0)
        return EditParam(changed);
    if (kind == 1)
        return EditBitmap(changed);
    return false;
}

// Shifts the block's ID and every wire source by the same delta, so wires inside a shifted group
// still point at their shifted sources.
void TGraphBlock::ShiftIds(int32_t delta) {
    ID += delta;
    for (auto& wire : inputs_) {
        if (wire)
            wire->SourceId += delta;
    }
}

// Both steps always run: the wire ends are re-routed even when the base move reports no change.
bool TGraphBlock::MoveBy(QPoint offset) {
    const bool moved = TBlock::MoveBy(offset);
    const bool rerouted = RerouteWireEnds();
    return moved || rerouted;
}

// Wires move whole with the block, bends and both ends, instead of being re-routed.
void TGraphBlock::MoveWithWires(QPoint offset) {
    TBlock::MoveWithWires(offset);
    for (auto& wire : inputs_) {
        if (wire)
            wire->MoveAll(offset);
    }
}

// For each wire whose source is also selected, the bends move with the group only when this block
// is selected too, and the start is re-routed to the source. Every wire end is re-routed to this
// block. The result is true when any wire has a selected source or any end moved.
bool TGraphBlock::MoveInGroup(const TBlockList& cell, const std::vector<TBlock*>& selection,
                              QPoint offset) {
    bool result = false;
    const bool selfSelected =
        std::find(selection.begin(), selection.end(), this) != selection.end();
    for (auto& wire : inputs_) {
        if (!wire)
            continue;
        TBlock* source = cell.FindBlock(wire->SourceId);
        if (source && std::find(selection.begin(), selection.end(), source) != selection.end()) {
            result = true;
            if (selfSelected)
                wire->MoveBends(offset);
            wire->RouteStart(source->Rect);
        }
        if (wire->RouteEnd(Rect))
            result = true;
    }
    return result;
}

// Sizes the rectangle to the picture. A zero-size catalogue picture is dropped, so Draw shows the
// parameter instead; an empty own picture stays in place, and the size is left as it was.
void TGraphBlock::UpdateSize() {
    if (!bitmap_)
        return;
    if (bitmap_->width() == 0 || bitmap_->height() == 0) {
        if (!OwnBitmap)
            bitmap_ = nullptr;
        return;
    }
    SetRectSize(Rect, bitmap_->width(), bitmap_->height());
}

// Each wire source takes the new cell number in its upper 16 bits and keeps its lower 16: cell 3
// and source 0x00020005 give 0x00030005. SyncWithEngine connects a wire only when these upper
// halves match the block's own.
void TGraphBlock::SetCellNumber(uint16_t cell) {
    TBlock::SetCellNumber(cell);
    for (auto& wire : inputs_) {
        if (wire)
            wire->SourceId =
                static_cast<int32_t>((uint32_t(cell) << 16) | (uint32_t(wire->SourceId) & 0xFFFF));
    }
}

// Kind 0 gives the parameter and kind 1 the picture file name; any other kind throws.
void TGraphBlock::GetData(int kind, std::string& text) const {
    if (kind == 0)
        text = ParamText;
    else if (kind == 1)
        text = BmpFile;
    else
        throw EBlockError("Interner Fehler in TGraphBlock.GetData");
}

bool TGraphBlock::SetData(int kind, const std::string& text) {
    if (kind == 0) {
        ParamText = text;
        HasParam = true;
        // ParamText and HasParam are set before the engine answers, so the text is kept and saved
        // even if the engine refuses it; only the return value carries the refusal.
        const bool ok = MoltraneSetBlockParam(Engine, ID, text.c_str());
        // The label follows the parameter whoever sets it: the dialog, undo or redo.
        bool labelChanged = false;
        UpdateIndexLabel(labelChanged);
        return ok;
    }
    if (kind == 1) {
        SetBmpFile(text);
        return true;
    }
    throw EBlockError("Interner Fehler in TGraphBlock.SetData");
}

// Wire lines directly after the base lines are read here: each line of at least six characters
// that starts with "IN".
bool TGraphBlock::LoadBaseLines(const TLines& lines, size_t& index) {
    const bool ok = TBlock::LoadBaseLines(lines, index);
    while (index < lines.size() && lines[index].size() >= 6 && lines[index].starts_with("IN"))
        LoadWireLine(lines[index++]);
    return ok;
}

void TGraphBlock::LoadWireLine(std::string_view line) {
    // A wire that cannot be read is the wire's fault: it is dropped, the block stays.
    int input = -1;
    // A wire line has the form INnn=..., so "IN03=..." gives input 3 and the text after '=' goes
    // to FromText.
    const bool numbered = line.size() >= 6 && ParseInt(line.substr(2, 2), input) && line[4] == '=';
    // Named as the line names it where it holds no number.
    const std::string number = numbered ? InputNumberText(input) : std::string(line.substr(2, 2));
    auto wire = std::make_unique<TInputLine>();
    const TWireRead read = numbered ? wire->FromText(line.substr(5)) : TWireRead::Failed;
    // Inputs outside 0..MaxInputs-1 and unreadable wire text are both reported under the line's
    // own two characters.
    if (input < 0 || input >= MaxInputs || read == TWireRead::Failed) {
        TReadReport::Wire(*this, number);
        return;
    }
    // A wire that FromText had to shorten is still kept, but it is reported along with the point
    // limit.
    if (read == TWireRead::Cut)
        TReadReport::Block(*this, [number](int local, int cell) {
            return QString::fromUtf8("Block %1 in Zelle %2: Verbindung an Eingang %3 auf %4 Punkte "
                                     "gek\xC3\xBCrzt!")
                .arg(local)
                .arg(cell)
                .arg(QString::fromStdString(number))
                .arg(MaxWirePoints);
        });
    SetInputLine(input, std::move(wire));
}

// Reads one line of this block and moves index past whatever it consumed. Repeated marks a line
// already seen or a copy, and None a line this block does not know.
TBlock::TOwnLine TGraphBlock::LoadOwnLine(const TLines& lines, size_t& index, size_t end) {
    const std::string& line = lines[index];
    // A line that begins with "IN" is a wire, whatever else it holds.
    if (line.starts_with("IN")) {
        LoadWireLine(lines[index++]);
        return TOwnLine::Read;
    }
    // Only the first type line counts; ParseInt sees at most ten characters after "TYPE=".
    if (line.starts_with("TYPE=")) {
        ++index;
        if (reading_.type)
            return TOwnLine::Repeated;
        int type = 0;
        if (!ParseInt(std::string_view(line).substr(5, 10), type))
            return TOwnLine::Failed;
        TypeId = type;
        // The catalogue picture is taken right away; a BmpFile line can replace it later in
        // LoadFreeLines.
        TakeCatalogueBitmap();
        reading_.type = true;
        return TOwnLine::Read;
    }
    if (line == "#DLLDATA_START") {
        // Copies of the start line are no text. Without its end the text stops at the block's
        // own end: the next block is not taken in, and a picture line right before the end
        // stays the picture.
        size_t first = ++index;
        while (first < end && IsRepeatedLine(lines, first))
            ++first;
        // True when repeated start lines followed the first one, which makes the result Repeated.
        const bool copied = first > index;
        const TSectionSplit split = SplitSection(lines, first, end, TSectionKind::Parameter);
        const bool ended = split.Ended;
        size_t stop = split.Stop;
        if (!ended && stop > first && lines[stop - 1].starts_with("BmpFile="))
            --stop;
        // After a found end, index also skips the end line; without one it stops where the section
        // stopped.
        index = ended ? stop + 1 : stop;
        // A second parameter section is skipped whole, and the first text is kept.
        if (HasParam)
            return TOwnLine::Repeated;
        if (!ended)
            TReadReport::Block(*this, [](int local, int cell) {
                return QString::fromUtf8("Block %1 in Zelle %2: Parameter ohne #DLLDATA_END bis "
                                         "zum Blockende gelesen!")
                    .arg(local)
                    .arg(cell);
            });
        // The writer escapes a marker in a parameter's text: one that stands as it is belongs
        // to a block whose start was lost behind this one.
        if (std::find(lines.begin() + std::ptrdiff_t(first), lines.begin() + std::ptrdiff_t(stop),
                      line) != lines.begin() + std::ptrdiff_t(stop))
            TReadReport::Block(*this, [](int local, int cell) {
                return QString::fromUtf8("Block %1 in Zelle %2: Parameter reicht in einen "
                                         "weiteren Block!")
                    .arg(local)
                    .arg(cell);
            });
        std::string text;
        // Lines are joined with CR LF, and the last pair is cut only when more than two characters
        // were built. A section of "a" and "b" gives "a\r\nb", and a single empty line keeps
        // "\r\n", which matches SaveOwnLines.
        for (size_t i = first; i < stop; ++i)
            text += UnescapeTextLine(lines[i]) + "\r\n";
        if (text.size() > 2)
            text.resize(text.size() - 2);
        ParamText = text;
        HasParam = true;
        // Failed when no end line was found; otherwise Repeated if start lines were copied, else
        // Read.
        return !ended ? TOwnLine::Failed : copied ? TOwnLine::Repeated : TOwnLine::Read;
    }
    // An end line outside a section is consumed and reported as a repeated line.
    if (line == "#DLLDATA_END") {
        ++index;
        return TOwnLine::Repeated;
    }
    if (line.starts_with("BmpFile=")) {
        ++index;
        if (reading_.bitmap)
            return TOwnLine::Repeated;
        // Taken once the rectangle is read: the picture sets the size and the wire ends.
        reading_.bitmap = std::string(line.substr(8));
        return TOwnLine::Read;
    }
    return TOwnLine::None;
}

// Runs after the block's own lines. It sets HasType, applies the picture name now that the
// rectangle is known, and clears reading_ so the next read starts fresh.
TBlock::TOwnLine TGraphBlock::LoadFreeLines(std::vector<std::string_view>&) {
    // A block without a type line keeps the line behind it (its end, as a rule).
    HasType = reading_.type;
    if (reading_.bitmap)
        SetBmpFile(*reading_.bitmap);
    reading_ = {};
    return HasType ? TOwnLine::Read : TOwnLine::Failed;
}

// Each present wire follows the base lines as INnn=; input 4 gives "IN04=", the form LoadBaseLines
// and LoadOwnLine read back.
bool TGraphBlock::SaveBaseLines(TLines& lines) const {
    TBlock::SaveBaseLines(lines);
    for (int i = 0; i < MaxInputs; ++i) {
        if (!inputs_[i])
            continue;
        char number[8];
        std::snprintf(number, sizeof number, "IN%02d=", i);
        lines.push_back(number + inputs_[i]->AsText());
    }
    return true;
}

// A parameter section is written whenever there is text or HasParam is set, even for an empty
// text, so an empty parameter reads back as set.
bool TGraphBlock::SaveOwnLines(TLines& lines) const {
    if (HasType)
        lines.push_back("TYPE=" + std::to_string(TypeId));
    if (!ParamText.empty() || HasParam) {
        lines.push_back("#DLLDATA_START");
        // A section of one empty line reads as CR LF, and so that text is written.
        if (ParamText == "\r\n")
            lines.push_back("");
        else if (!ParamText.empty()) {
            for (const std::string& line : ParamLines(ParamText))
                lines.push_back(EscapeTextLine(line));
        }
        lines.push_back("#DLLDATA_END");
    }
    // Written as stored, also when the file was not found: the user's choice stays.
    if (!BmpFile.empty())
        lines.push_back("BmpFile=" + BmpFile);
    return true;
}

// With addPass true, only the engine block is created and InEngine and EngineRefused are recorded.
// Later, with addPass false, each wire is checked and connected and the parameter is sent. Any
// refused wire or parameter makes the result false.
bool TGraphBlock::SyncWithEngine(bool addPass, const TBlockList* cell) {
    bool result = true;
    bool labelChanged = false;
    if (addPass) {
        // A type the catalogue lacks has no engine twin; the block stays in its cell as read.
        result = !UnknownType() && MoltraneAddBlock(Engine, TypeId, ID) == 1;
        InEngine = result;
        // EngineRefused marks a known type that the engine would not add, unlike an unknown type.
        EngineRefused = !result && !UnknownType();
        if (result)
            UpdateIndexLabel(labelChanged);
        return result;
    }
    if (!InEngine)
        return false;
    for (int i = 0; i < MaxInputs; ++i) {
        TInputLine* wire = inputs_[i].get();
        if (!wire)
            continue;
        // A wire from a file reaches the engine only when the engine would have drawn it.
        const TBlock* source = cell ? cell->FindBlock(wire->SourceId) : nullptr;
        // A wire from a block the engine lacks stays in the cell, unconnected.
        if (source && source != this && source->ID == wire->SourceId && source->KindCode() == 2 &&
            !static_cast<const TGraphBlock*>(source)->InEngine) {
            result = false;
            continue;
        }
        // Otherwise the source must be a different graph block that is in the engine, in the same
        // cell (same upper 16 ID bits), and carry exactly the wire's ID.
        bool valid = source && source != this && source->KindCode() == 2 &&
                     static_cast<const TGraphBlock*>(source)->InEngine &&
                     (uint32_t(wire->SourceId) >> 16) == (uint32_t(ID) >> 16) &&
                     source->ID == wire->SourceId;
        if (valid) {
            const char* flags = MoltraneGetBlockInputMenuFlags(Engine, wire->SourceId, ID);
            // The engine's flag string for this pair needs a space at position i, and the engine
            // must allow the connection; a flag string shorter than i+1 refuses input i.
            valid = flags && std::strlen(flags) > size_t(i) && flags[i] == ' ' &&
                    MoltraneCanConnectBlocks(Engine, wire->SourceId, ID);
        }
        // A refused wire is reported with its two-digit input number and removed from the block.
        if (!valid) {
            TReadReport::Wire(*this, InputNumberText(i));
            SetInputLine(i, nullptr);
            result = false;
            EngineRefused = true;
            continue;
        }
        // The answer packs the input into the upper 16 bits and the wire kind into the lower 16:
        // input 2 with kind 1 gives 0x00020001, which matches a wire at input 2 of kind 1.
        const int r = MoltraneConnectBlocks(Engine, wire->SourceId, ID, short(i));
        if ((r >> 16) != i || (r & 0xFFFF) != wire->Kind) {
            ShowError(QStringLiteral("Fehler bei MoltraneConnectBlocks!"));
            result = false;
            // Connected all the same: the wire takes the engine's kind, the next open is quiet.
            if ((r >> 16) == i && (r & 0xFFFF) != 0)
                wire->Kind = static_cast<int8_t>(r & 0xFF);
            else
                EngineRefused = true;
        }
    }
    // The engine's answer, not the text it keeps: it may keep a text it refused.
    if ((!ParamText.empty() || HasParam) && !MoltraneSetBlockParam(Engine, ID, ParamText.c_str())) {
        result = false;
        EngineRefused = true;
    }
    UpdateIndexLabel(labelChanged);
    return result;
}

// InEngine is cleared before the call, so later calls do nothing even when this removal fails.
void TGraphBlock::RemoveFromEngine() {
    if (!InEngine)
        return;
    InEngine = false;
    try {
        MoltraneRemoveBlock(Engine, ID);
    } catch (...) {
        ShowError(QString::fromUtf8("Fehler beim L\xC3\xB6schen des Blocks in der DLL!"));
    }
}

bool TGraphBlock::CanConnectFrom(const TBlock& source) const {
    if (&source == this)
        return false;
    return MoltraneCanConnectBlocks(Engine, source.ID, ID);
}

// Mode 0 connects a new wire through the engine, mode 1 stores the wire as given, and mode 2
// splits an existing connection at index and empties that input. Except for a refusal in mode 0,
// every path ends by storing wire at index.
bool TGraphBlock::ConnectInput(int mode, int& index, std::unique_ptr<TInputLine> wire) {
    bool result = false;
    switch (mode) {
    case 0: {
        if (!wire)
            return false;
        const int r = MoltraneConnectBlocks(Engine, wire->SourceId, ID, short(index));
        // Kind 0: the engine refused the wire; the input keeps what it had.
        if ((r & 0xFFFF) == 0)
            return false;
        // With a given index the result is true only if the engine used that input; with a
        // negative index the engine picks the input and index returns it.
        if (index >= 0) {
            result = (r >> 16) == index;
            wire->InputLetter = static_cast<int8_t>(index);
        } else {
            wire->InputLetter = -1;
            index = r >> 16;
            result = true;
        }
        // The wire keeps the low byte of the engine's kind.
        wire->Kind = static_cast<int8_t>(r & 0xFF);
        wire->UpdateBounds();
        break;
    }
    case 1:
        result = true;
        break;
    case 2:
        if (GetInput(index)) {
            MoltraneSplitBlockConnection(Engine, ID, short(index));
            wire.reset();
        }
        result = true;
        break;
    default:
        break;
    }
    SetInputLine(index, std::move(wire));
    return result;
}

std::string TGraphBlock::InputAsText(int index) const {
    const TInputLine* wire = GetInput(index);
    return wire ? wire->AsText() : std::string();
}

std::unique_ptr<TBlock> TGraphBlock::CreateSame(int32_t id, EngineHandle engine) const {
    return std::make_unique<TGraphBlock>(id, engine);
}

// HasParam records whether the engine has a parameter at all, so an empty text differs from no
// parameter.
void TGraphBlock::FetchParam() {
    const char* text = MoltraneGetBlockParam(Engine, ID);
    ParamText = text ? text : "";
    HasParam = text != nullptr;
}

// The text and the label are fetched back even if editing failed. sizeChanged is true only after a
// successful edit, when the block shows its text (no picture) or its index label changed.
bool TGraphBlock::EditParam(bool& sizeChanged) {
    const bool ok = MoltraneEditBlockParam(Engine, ID);
    FetchParam();
    bool labelChanged = false;
    UpdateIndexLabel(labelChanged);
    sizeChanged = ok && (!bitmap_ || labelChanged);
    return ok;
}

bool TGraphBlock::EditBitmap(bool& changed) {
    changed = false;
    TBlockBitmapDlg dialog(platform::DialogOwner());
    dialog.SetFileName(platform::AnsiToQString(BmpFile));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    SetBmpFile(platform::QStringToAnsi(dialog.FileName()));
    changed = true;
    return true;
}

// An empty name returns to the catalogue picture; a non-empty name switches to an own picture
// before loading. On a load error the name is kept, the error is reported, and the catalogue
// picture is shown.
void TGraphBlock::SetBmpFile(const std::string& name) {
    if (OwnBitmap && name.empty())
        TakeCatalogueBitmap();
    else if (!OwnBitmap && !name.empty()) {
        OwnBitmap = true;
        ownBitmap_ = QImage();
        bitmap_ = &ownBitmap_;
    }
    BmpFile = name;
    if (!name.empty()) {
        // A name longer than any path is not looked up; it is kept for the save all the same.
        const QString path = name.size() > MaxNameUsed
                                 ? platform::AnsiToQString(name.substr(0, MaxNameUsed))
                                 : FindBitmapFile(platform::AnsiToQString(name));
        // A name longer than MaxNameUsed counts as ENAMETOOLONG without touching the disk.
        const int error =
            name.size() > MaxNameUsed ? ENAMETOOLONG : LoadImageFile(path, ownBitmap_);
        if (error) {
            // The name stays and is read again with every undo, which does not report it.
            const QString text =
                error == platform::NotAFileError
                    ? FileErrorText(MessageQuote(path), error)
                    : QStringLiteral("Die Bitmapdatei %1 kann nicht geladen werden.")
                          .arg(MessageQuote(path));
            TReadReport::Block(*this, [text](int, int) { return text; });
            TakeCatalogueBitmap();
        } else {
            bitmap_ = &ownBitmap_;
        }
    }
    // The wire ends follow a new size only: a block read keeps its wires as they were written.
    const TRect old = Rect;
    UpdateSize();
    if (Rect != old)
        RerouteWireEnds();
}

// Keeps only the first three characters of the engine's description. Null from the engine leaves
// the old label and reports no change.
void TGraphBlock::UpdateIndexLabel(bool& changed) {
    changed = false;
    const char* text = MoltraneGetIndexDescription(Engine, ID);
    if (!text)
        return;
    const std::string label = std::string(text).substr(0, 3);
    changed = label != IndexLabel;
    IndexLabel = label;
}

// ---- comments

TTextBlock::TTextBlock(int32_t id, EngineHandle engine) : TBlock(id, engine) {
    // A new comment takes its font and colour from the cell's display settings and a default text,
    // then sizes itself to them.
    const TCellDisplay& display = CellDisplay();
    FontName = display.CommentFontName;
    FontSize = display.CommentFontSize;
    FontStyle = display.CommentFontStyle;
    FontColor = ColorToWindows(display.CellComment);
    Text = "Kommentar";
    UpdateSize();
}

void TTextBlock::AssignTo(TBlock& target) const {
    TBlock::AssignTo(target);
    auto& copy = static_cast<TTextBlock&>(target);
    copy.Text = Text;
    copy.FontName = FontName;
    copy.FontSize = FontSize;
    copy.FontColor = FontColor;
    copy.FontStyle = FontStyle;
}

QFont TTextBlock::Font() const {
    // A damaged file's name may be megabytes long; no font bears a name that long.
    QFont font(platform::AnsiToQString(std::string_view(FontName).substr(0, MaxNameUsed)));
    // A size outside 1..MaxFontSize draws at 8 points, without changing FontSize.
    font.setPointSize(FontSize > 0 && FontSize <= MaxFontSize ? FontSize : 8);
    font.setBold(FontStyle & Bold);
    font.setItalic(FontStyle & Italic);
    font.setUnderline(FontStyle & Underline);
    font.setStrikeOut(FontStyle & StrikeOut);
    return font;
}

// Takes the family, point size and style bits from a Qt font; the colour comes in the stored
// low-byte-red form.
void TTextBlock::SetFont(const QFont& font, uint32_t color) {
    FontName = platform::QStringToAnsi(font.family());
    FontSize = font.pointSize();
    FontColor = color;
    FontStyle = (font.bold() ? Bold : 0) | (font.italic() ? Italic : 0) |
                (font.underline() ? Underline : 0) | (font.strikeOut() ? StrikeOut : 0);
}

void TTextBlock::Draw(QPainter& canvas) const {
    canvas.save();
    const QFont font = Font();
    canvas.setFont(font);
    canvas.setPen(ColorFromWindows(FontColor));
    canvas.setBrush(Qt::NoBrush);
    const QFontMetrics metrics(font);
    canvas.drawText(Rect.Left, Rect.Top + metrics.ascent(), ShownText(metrics));
    canvas.restore();
}

bool TTextBlock::EditData(int kind, bool& changed) {
    changed = false;
    return kind == 0 && EditDialog(changed);
}

// Texts up to 4096 bytes are converted whole. Longer ones are taken piece by piece only until the
// width, counted from Rect.Left, passes CellDrawingArea, so the rest is never converted or
// measured.
QString TTextBlock::ShownText(const QFontMetrics& metrics) const {
    // Measured piece by piece: a text of a damaged file may be megabytes long.
    constexpr size_t Piece = 4096;
    if (Text.size() <= Piece)
        return platform::AnsiToQString(Text);
    QString shown;
    int width = 0;
    for (size_t at = 0; at < Text.size() && Rect.Left + width <= CellDrawingArea; at += Piece) {
        const QString piece = platform::AnsiToQString(Text.substr(at, Piece));
        width += metrics.horizontalAdvance(piece);
        shown += piece;
    }
    return shown;
}

// The rectangle gets the width of the shown text and the height of one line.
void TTextBlock::UpdateSize() {
    const QFontMetrics metrics(Font());
    SetRectSize(Rect, metrics.horizontalAdvance(ShownText(metrics)), metrics.height());
}

// Text and font travel as one string, "text\r\nFont=...", which SetData splits at the last CR LF.
void TTextBlock::GetData(int kind, std::string& text) const {
    if (kind != 0)
        throw EBlockError("Interner Fehler in TTextBlock.GetData");
    text = Text + "\r\n" + FontAsText();
}

bool TTextBlock::SetData(int kind, const std::string& text) {
    if (kind != 0)
        throw EBlockError("Interner Fehler in TTextBlock.SetData");
    // The font is the last line: the text may hold line breaks.
    const size_t at = text.rfind("\r\n");
    // Without any CR LF nothing changes and false is returned.
    if (at == std::string::npos)
        return false;
    Text = text.substr(0, at);
    const bool ok = FontFromText(text.substr(at + 2));
    UpdateSize();
    return ok;
}

TBlock::TOwnLine TTextBlock::LoadFreeLines(std::vector<std::string_view>& free) {
    // The font is the last "Font=" line, for the text may begin so too; without one it is the
    // line behind the text. The text is the first line besides it.
    size_t font = free.size();
    for (size_t i = free.size(); i-- > 0;) {
        if (free[i].starts_with("Font=")) {
            font = i;
            break;
        }
    }
    // With no "Font=" line, the second line is taken as the font. With ["Hi", "Font=Arial,..."]
    // the text is 0 and the font is 1; a single line without "Font=" leaves the font missing.
    if (font == free.size() && free.size() >= 2)
        font = 1;
    const size_t text = font == 0 ? 1 : 0;
    const bool hasText = text < free.size(), hasFont = font < free.size();
    if (hasText)
        Text = UnescapeTextLine(std::string(free[text]));
    const bool ok = hasFont && FontFromText(std::string(free[font]));
    // The larger index is erased first, so the smaller one still points at the right line.
    for (const size_t i : {std::max(text, font), std::min(text, font)}) {
        if (i < free.size())
            free.erase(free.begin() + std::ptrdiff_t(i));
    }
    // A missing text or font line gives Missing, whatever the font parse returned.
    if (!hasText || !hasFont)
        return TOwnLine::Missing;
    return ok ? TOwnLine::Read : TOwnLine::Failed;
}

bool TTextBlock::SaveOwnLines(TLines& lines) const {
    lines.push_back(EscapeTextLine(Text));
    lines.push_back(FontAsText());
    return true;
}

std::unique_ptr<TBlock> TTextBlock::CreateSame(int32_t id, EngineHandle engine) const {
    return std::make_unique<TTextBlock>(id, engine);
}

// Written as Font=name,size,colour,bold,italic,underline,strikeout with each style as 0 or 1, e.g.
// "Font=Arial,10,255,1,0,0,0".
std::string TTextBlock::FontAsText() const {
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, ",%d,%d,%d,%d,%d,%d", FontSize, int(FontColor),
                  (FontStyle & Bold) ? 1 : 0, (FontStyle & Italic) ? 1 : 0,
                  (FontStyle & Underline) ? 1 : 0, (FontStyle & StrikeOut) ? 1 : 0);
    return "Font=" + FontName + numbers;
}

bool TTextBlock::FontFromText(const std::string& line) {
    TTokenString tokens;
    tokens.SetText(line);
    if (!tokens.SkipPast('='))
        tokens.SkipRest();
    tokens.SetSeparator(',');
    // Field by field: a bad or missing one keeps its present value, the others are taken.
    bool whole = tokens.NextToken(FontName);
    int values[6] = {FontSize,
                     int(FontColor),
                     (FontStyle & Bold) ? 1 : 0,
                     (FontStyle & Italic) ? 1 : 0,
                     (FontStyle & Underline) ? 1 : 0,
                     (FontStyle & StrikeOut) ? 1 : 0};
    for (int i = 0; i < 6; ++i) {
        int value = 0;
        // The size must lie in 1..MaxFontSize; the other fields accept any integer, and only the
        // value 1 sets a style.
        if (tokens.NextInt(value) && (i != 0 || (value > 0 && value <= MaxFontSize)))
            values[i] = value;
        else
            whole = false;
    }
    FontSize = values[0];
    FontColor = uint32_t(values[1]);
    FontStyle = (values[2] == 1 ? Bold : 0) | (values[3] == 1 ? Italic : 0) |
                (values[4] == 1 ? Underline : 0) | (values[5] == 1 ? StrikeOut : 0);
    // The block is resized even after a partial read, so it fits the values it actually kept.
    UpdateSize();
    if (!whole)
        TReadReport::Block(*this, [](int local, int cell) {
            return QString::fromUtf8("Block %1 in Zelle %2: ung\xC3\xBCltige Werte der "
                                     "Schriftangabe durch die Voreinstellung ersetzt!")
                .arg(local)
                .arg(cell);
        });
    return whole;
}

// changed is set only when the text, the family (compared case-insensitively), the size, the
// colour or a style differs, and the block is resized only then.
bool TTextBlock::EditDialog(bool& changed) {
    changed = false;
    TCommentBlockDlg dialog(platform::DialogOwner());
    dialog.SetText(platform::AnsiToQString(Text));
    dialog.SetCommentFont(Font(), ColorFromWindows(FontColor));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const std::string text = platform::QStringToAnsi(dialog.Text());
    if (text != Text) {
        Text = text;
        changed = true;
    }
    const QFont font = dialog.CommentFont();
    // A colour the dialog left as shown stays as stored, also one it cannot show exactly.
    const uint32_t color = dialog.CommentColor() == ColorFromWindows(FontColor)
                               ? FontColor
                               : ColorToWindows(dialog.CommentColor());
    if (font.family().compare(Font().family(), Qt::CaseInsensitive) != 0 ||
        font.pointSize() != FontSize || color != FontColor ||
        font.bold() != bool(FontStyle & Bold) || font.italic() != bool(FontStyle & Italic) ||
        font.underline() != bool(FontStyle & Underline) ||
        font.strikeOut() != bool(FontStyle & StrikeOut)) {
        SetFont(font, color);
        changed = true;
    }
    if (changed)
        UpdateSize();
    return true;
}

namespace {
// Help topic used for every comment block; graph blocks pass their type number instead.
constexpr int kCommentHelpContext = 7000;
} // namespace

void TGraphBlock::ShowHelp() const {
    ShowHelpTopic(TypeId);
}

void TTextBlock::ShowHelp() const {
    ShowHelpTopic(kCommentHelpContext);
}
