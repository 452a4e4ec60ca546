/*
 * Provides the grid and rectangle geometry, line escaping, clipboard and number parsing shared by
 * wires and blocks, then implements TInputLine and the base TBlock. A TInputLine keeps at most
 * MaxWirePoints points in a fixed array: HitTest sets Current and HitKind, and InsertBend,
 * DeleteCurrentBend and MoveCurrentPoint then act on that selection. Each edit recomputes Bounds
 * and EntrySide. Wires are written as "source,kind:x,y,..." by AsText and read back by FromText.
 * TBlock::LoadFromLines sorts a section's lines into the block's own lines, its rectangle line and
 * free text, and SaveToLines writes the alias, ID line, rectangle and own lines.
 */
#include "graphical/model/block.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <typeinfo>

#include "graphical/model/projecttext.h"
#include "graphical/model/readreport.h"
#include "platform/qt/ansi.h"

// A function-local static gives one display settings object, built on first use; every snapping
// and colour helper below reads it, so changing CellAlignAtGrid affects all later moves.
TCellDisplay& CellDisplay() {
    static TCellDisplay display;
    return display;
}

// Comparisons are strict, so rectangles that only share an edge do not intersect: a.Right = 10 and
// b.Left = 10 give 10 < 10, which is false.
bool RectsIntersect(const TRect& a, const TRect& b) {
    return std::max(a.Left, b.Left) < std::min(a.Right, b.Right) &&
           std::max(a.Top, b.Top) < std::min(a.Bottom, b.Bottom);
}

// An empty rectangle acts as the neutral element, so two empty inputs give a default TRect.
TRect UnionRects(const TRect& a, const TRect& b) {
    if (a.IsEmpty())
        return b.IsEmpty() ? TRect{} : b;
    if (b.IsEmpty())
        return a;
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
            std::max(a.Bottom, b.Bottom)};
}

// Grid points lie at multiples of GridSize plus half a grid, so v maps to the point of the grid
// cell that holds it; with a GridSize of 8, v = 13 gives 8 + 4 = 12 and v = 17 gives 16 + 4 = 20.
int SnapToGrid(int v) {
    const int h = GridSize / 2;
    int s = (v / GridSize) * GridSize + h;
    if (v - s > h)
        s += GridSize;
    return s;
}

// Moves to the next grid point when v lies past its own cell's point, so for non-negative v the
// result is never below v; with a GridSize of 8, v = 13 gives 12, then 20, while v = 12 stays 12.
int SnapToGridUp(int v) {
    int s = (v / GridSize) * GridSize + GridSize / 2;
    if (v > s)
        s += GridSize;
    return s;
}

void SnapRectToGrid(TRect& r) {
    // Only the top-left corner is snapped; the whole rectangle shifts by that amount, so its size
    // is kept.
    r.Offset(SnapToGrid(r.Left) - r.Left, SnapToGrid(r.Top) - r.Top);
}

TRect MovedRect(const TRect& r, QPoint delta) {
    TRect moved = r;
    moved.Offset(delta.x(), delta.y());
    if (CellDisplay().CellAlignAtGrid)
        SnapRectToGrid(moved);
    return moved;
}

QPoint SnapPointToGrid(QPoint p) {
    return {SnapToGrid(p.x()), SnapToGrid(p.y())};
}

void SnapRectToGridUp(TRect& r) {
    r.Offset(SnapToGridUp(r.Left) - r.Left, SnapToGridUp(r.Top) - r.Top);
}

// Swaps sides so that Left <= Right and Top <= Bottom, e.g. for a rectangle dragged up and to the
// left.
void NormalizeRect(TRect& r) {
    if (r.Left > r.Right)
        std::swap(r.Left, r.Right);
    if (r.Top > r.Bottom)
        std::swap(r.Top, r.Bottom);
}

// Tells on which side of b the point a lies, by the larger axis distance: 0 left, 1 above, 2
// right, 3 below. Ties and a == b count as vertical; a = (5, 0) and b = (0, 0) give dx = 5, so 2.
int SideOf(QPoint a, QPoint b) {
    const int dx = a.x() - b.x();
    const int dy = a.y() - b.y();
    if (std::abs(dx) > std::abs(dy))
        return dx > 0 ? 2 : 0;
    return dy > 0 ? 3 : 1;
}

QPoint RectCenter(const TRect& r) {
    // Integer halving truncates, so a width of 5 puts the centre 2 to the right of Left.
    return {r.Left + (r.Right - r.Left) / 2, r.Top + (r.Bottom - r.Top) / 2};
}

// Gives the midpoint of the side facing `towards`: a point right of the centre yields (Right,
// centre y). Under grid alignment the point is snapped, so it may leave the edge by up to half a
// grid.
QPoint ConnectionPoint(const TRect& r, QPoint towards) {
    const QPoint c = RectCenter(r);
    QPoint p;
    switch (SideOf(towards, c)) {
    case 0:
        p = {r.Left, c.y()};
        break;
    case 1:
        p = {c.x(), r.Top};
        break;
    case 2:
        p = {r.Right, c.y()};
        break;
    default:
        p = {c.x(), r.Bottom};
        break;
    }
    return CellDisplay().CellAlignAtGrid ? SnapPointToGrid(p) : p;
}

namespace {
// A leading Escape marks a stored line as escaped; inside such a line it also introduces the
// two-character codes.
constexpr char Escape = '\x1B';
} // namespace

bool IsMarkerLine(std::string_view line) {
    static constexpr std::string_view markers[] = {
        "#COMMENT_START", "#COMMENT_END", "#TABLE_START", "#TABLE_END",     "#CELL_START",
        "#CELL_END",      "#BLOCK_START", "#BLOCK_END",   "#DLLDATA_START", "#DLLDATA_END"};
    // The first-character test skips the search for nearly all lines; a match must be exact, so
    // "#CELL_END " with a trailing space is not a marker.
    return !line.empty() && line[0] == '#' &&
           std::find(std::begin(markers), std::end(markers), line) != std::end(markers);
}

std::string EscapeTextLine(const std::string& line, bool force) {
    // A line needs escaping if it starts with Escape (else reading would decode it), equals a
    // marker (else it would end a section), or holds CR or LF (else it would split on rejoin). An
    // escaped "#CELL_END" starts with Escape and no longer matches a marker.
    const bool needed = force || (!line.empty() && line[0] == Escape) || IsMarkerLine(line) ||
                        line.find_first_of("\r\n") != std::string::npos;
    if (!needed)
        return line;
    // Escape is doubled, CR becomes Escape 'r' and LF becomes Escape 'n', so UnescapeTextLine
    // restores the exact text.
    std::string out(1, Escape);
    for (char c : line) {
        if (c == Escape)
            out += "\x1B\x1B";
        else if (c == '\r')
            out += "\x1Br";
        else if (c == '\n')
            out += "\x1Bn";
        else
            out += c;
    }
    return out;
}

std::string UnescapeTextLine(const std::string& line) {
    // Lines without a leading Escape are plain and come back unchanged.
    if (line.empty() || line[0] != Escape)
        return line;
    std::string out;
    for (size_t i = 1; i < line.size(); ++i) {
        // An Escape in the last position has no code after it and is kept as it is.
        if (line[i] != Escape || i + 1 == line.size()) {
            out += line[i];
            continue;
        }
        const char next = line[++i];
        // An unknown code yields its own character, so Escape Escape gives one Escape.
        out += next == 'r' ? '\r' : next == 'n' ? '\n' : next;
    }
    return out;
}

namespace {
// Longest text quoted in a message before "..." is appended.
constexpr qsizetype MostQuoted = 80;
}

QString MessageQuote(std::string_view text) {
    // This overload counts bytes before conversion, while the QString one counts UTF-16 units.
    if (text.size() <= size_t(MostQuoted))
        return platform::AnsiToQString(text);
    return platform::AnsiToQString(text.substr(0, size_t(MostQuoted))) + QStringLiteral("...");
}

QString MessageQuote(const QString& text) {
    return text.size() <= MostQuoted ? text : text.left(MostQuoted) + QStringLiteral("...");
}

void CopyLinesToClipboard(const char* format, const TLines& lines) {
    const std::string text = JoinLines(lines);
    // Qt's setMimeData takes ownership of the object, so it is not deleted here.
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(format), QByteArray(text.data(), qsizetype(text.size())));
    QGuiApplication::clipboard()->setMimeData(data);
}

bool ClipboardHasLines(const char* format) {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasFormat(QString::fromLatin1(format));
}

bool PasteLinesFromClipboard(const char* format, TLines& lines) {
    // The list is cleared first, so a false result always leaves it empty.
    lines.clear();
    if (!ClipboardHasLines(format))
        return false;
    const QByteArray bytes =
        QGuiApplication::clipboard()->mimeData()->data(QString::fromLatin1(format));
    lines = SplitLines(std::string_view(bytes.constData(), size_t(bytes.size())));
    return true;
}

bool ParseInt(std::string_view text, int& value) {
    if (text.empty())
        return false;
    const char* first = text.data();
    const char* last = first + text.size();
    // std::from_chars rejects a leading '+', so it is skipped here to accept "+12" as 12.
    if (*first == '+')
        ++first;
    int v = 0;
    auto [ptr, ec] = std::from_chars(first, last, v);
    // The whole token must be a number: "12a" stops early and fails, and an overflowing value
    // fails too. On failure value is left untouched.
    if (ec != std::errc() || ptr != last)
        return false;
    value = v;
    return true;
}

bool TTokenString::SkipPast(char c) {
    // If c is absent, position stays where it was and false is returned.
    const size_t at = text_.find(c, position_);
    if (at == std::string::npos)
        return false;
    position_ = at + 1;
    return true;
}

bool TTokenString::NextView(std::string_view& token) {
    if (!HasMore())
        return false;
    // A token runs to the next separator or to the end of the text; it views text_, so it is valid
    // only while text_ is unchanged.
    size_t at = text_.find(Separator, position_);
    if (at == std::string::npos)
        at = text_.size();
    token = std::string_view(text_).substr(position_, at - position_);
    // Steps past the separator but never beyond the end, so after "1,2," the position rests at the
    // text's size.
    position_ = std::min(at + 1, text_.size());
    return true;
}

bool TTokenString::NextToken(std::string& token) {
    std::string_view view;
    if (!NextView(view))
        return false;
    token.assign(view);
    return true;
}

bool TTokenString::NextInt(int& value) {
    std::string_view token;
    // The token is consumed even when it is not a number, so a failed read cannot be retried on
    // the same token.
    return NextView(token) && ParseInt(token, value);
}

// ---- wires

void TInputLine::AddPoint(QPoint p) {
    // Points beyond the array's capacity are silently dropped.
    if (PointCount >= MaxWirePoints)
        return;
    Points[PointCount] = p;
    Current = PointCount++;
    UpdateBounds();
    UpdateEntrySide();
}

void TInputLine::InsertBend(int x, int y) {
    // Needs a valid selection; the new point goes right after Current, so after a segment hit
    // (Current = segment start) it lands between that segment's two ends.
    if (PointCount >= MaxWirePoints || Current < 0 || Current >= PointCount)
        return;
    for (int i = PointCount; i > Current + 1; --i)
        Points[i] = Points[i - 1];
    ++PointCount;
    Points[++Current] = QPoint(x, y);
    // The new bend becomes the current point, as a point hit from HitTest would.
    HitKind = 1;
    UpdateBounds();
}

bool TInputLine::CanDeleteBend() const {
    // Only interior points are bends; the first and last points stay, as they sit on the blocks.
    return Current >= 1 && Current < PointCount - 1;
}

void TInputLine::DeleteCurrentBend() {
    if (!CanDeleteBend())
        return;
    for (int i = Current; i < PointCount - 1; ++i)
        Points[i] = Points[i + 1];
    --PointCount;
    UpdateBounds();
    UpdateEntrySide();
}

void TInputLine::MoveCurrentPoint(QPoint p) {
    if (Current < 0 || Current >= PointCount)
        return;
    Points[Current] = p;
    UpdateBounds();
}

void TInputLine::RemoveDuplicatePoints() {
    // With fewer than three points there is no bend to drop, and the wire is never reduced below
    // two points.
    if (PointCount < 3)
        return;
    auto removeAt = [this](int at) {
        for (int i = at; i < PointCount - 1; ++i)
            Points[i] = Points[i + 1];
        --PointCount;
    };
    // Walking backwards keeps lower indices valid after a removal; an interior point equal to its
    // successor is removed, so the last point always stays. A, B, B, C becomes A, B, C.
    for (int i = PointCount - 2; i >= 1; --i) {
        if (Points[i] == Points[i + 1])
            removeAt(i);
    }
    // A repeated start drops the second point instead, so the point on the source block stays; A,
    // A, B becomes A, B.
    if (PointCount >= 3 && Points[0] == Points[1])
        removeAt(1);
    UpdateBounds();
    UpdateEntrySide();
}

void TInputLine::MoveBends(QPoint offset) {
    // Only interior points move; the ends stay on their blocks.
    if (PointCount < 3)
        return;
    for (int i = 1; i < PointCount - 1; ++i) {
        Points[i] += offset;
        if (CellDisplay().CellAlignAtGrid)
            Points[i] = SnapPointToGrid(Points[i]);
    }
    UpdateEntrySide();
    UpdateBounds();
}

void TInputLine::MoveAll(QPoint offset) {
    for (int i = 0; i < PointCount; ++i) {
        Points[i] += offset;
        if (CellDisplay().CellAlignAtGrid)
            Points[i] = SnapPointToGrid(Points[i]);
    }
    UpdateEntrySide();
    UpdateBounds();
}

bool TInputLine::RouteStart(const TRect& sourceRect) {
    if (PointCount < 2)
        return false;
    // The start moves to the side of the source block that faces the first bend or, on a straight
    // wire, the end.
    const QPoint p = ConnectionPoint(sourceRect, Points[1]);
    const bool changed = p != Points[0];
    Points[0] = p;
    UpdateBounds();
    // On a straight wire the start is also the second-last point.
    UpdateEntrySide();
    // True only when the start point really moved.
    return changed;
}

bool TInputLine::RouteEnd(const TRect& destRect) {
    if (PointCount < 2)
        return false;
    // The end moves to the side of the destination block that faces the second-last point.
    const QPoint p = ConnectionPoint(destRect, Points[PointCount - 2]);
    const bool changed = p != Points[PointCount - 1];
    Points[PointCount - 1] = p;
    UpdateBounds();
    UpdateEntrySide();
    return changed;
}

namespace {

// Slides an end point along the block edge that faces its neighbour.
QPoint SlideAlongEdge(QPoint end, const TRect& r, QPoint neighbour) {
    // The end keeps its place along the facing edge, clamped to the edge's span; with r = (0, 0,
    // 40, 20) facing right, an end at (40, 35) becomes (40, 20). std::max keeps std::clamp's lower
    // bound at most its upper bound.
    const QPoint c = ConnectionPoint(r, neighbour);
    QPoint p = end;
    if (c.x() == r.Left || c.x() == r.Right) {
        p.setX(c.x());
        p.setY(std::clamp(end.y(), r.Top, std::max(r.Top, r.Bottom)));
    } else {
        p.setY(c.y());
        p.setX(std::clamp(end.x(), r.Left, std::max(r.Left, r.Right)));
    }
    return CellDisplay().CellAlignAtGrid ? SnapPointToGrid(p) : p;
}

} // namespace

void TInputLine::AdjustEnds(const TRect& sourceRect, const TRect& destRect) {
    if (PointCount < 2)
        return;
    Points[0] = SlideAlongEdge(Points[0], sourceRect, Points[1]);
    Points[PointCount - 1] =
        SlideAlongEdge(Points[PointCount - 1], destRect, Points[PointCount - 2]);
    UpdateBounds();
    UpdateEntrySide();
}

bool TInputLine::HitTest(QPoint p) {
    // A point counts as hit when it lies in the 7 by 7 box from -3 to +3 around p; point hits are
    // tried before segments, so a click on a bend selects the bend.
    for (int i = 0; i < PointCount; ++i) {
        const QPoint q = Points[i];
        if (q.x() >= p.x() - 3 && q.x() < p.x() + 4 && q.y() >= p.y() - 3 && q.y() < p.y() + 4) {
            HitKind = 1;
            Current = i;
            return true;
        }
    }
    for (int i = 0; i + 1 < PointCount; ++i) {
        const int x0 = Points[i].x(), y0 = Points[i].y();
        const int x1 = Points[i + 1].x(), y1 = Points[i + 1].y();
        // A quick reject: p must lie within 4 pixels of the segment's bounding box.
        if (p.x() < std::min(x0, x1) - 4 || p.x() > std::max(x0, x1) + 4 ||
            p.y() < std::min(y0, y1) - 4 || p.y() > std::max(y0, y1) + 4)
            continue;
        const int dx = x1 - x0, dy = y1 - y0;
        bool hit;
        if (dx == 0)
            hit = std::abs(p.x() - x0) < 4;
        else if (dy == 0)
            hit = std::abs(p.y() - y0) < 4;
        else
            hit = std::abs(std::lrint(double(p.x() - x0) * dy / dx) + y0 - p.y()) < 4 ||
                  std::abs(std::lrint(double(p.y() - y0) * dx / dy) + x0 - p.x()) < 4;
        if (hit) {
            // A segment hit gives HitKind 2 with Current as the index of the segment's first
            // point.
            HitKind = 2;
            Current = i;
            return true;
        }
    }
    // A miss clears the selection, so InsertBend, MoveCurrentPoint and DeleteCurrentBend then do
    // nothing.
    HitKind = 0;
    Current = -1;
    return false;
}

bool TInputLine::Equals(const TInputLine& other) const {
    // Only the first PointCount points count; selection state and Hidden are ignored.
    return SourceId == other.SourceId && Kind == other.Kind && InputLetter == other.InputLetter &&
           PointCount == other.PointCount &&
           std::equal(Points.begin(), Points.begin() + PointCount, other.Points.begin());
}

void TInputLine::Assign(const TInputLine& other) {
    SourceId = other.SourceId;
    Kind = other.Kind;
    InputLetter = other.InputLetter;
    PointCount = other.PointCount;
    Points = other.Points;
    HitKind = other.HitKind;
    Current = other.Current;
    Hidden = other.Hidden;
    // Bounds and EntrySide are recomputed from the copied points rather than copied.
    UpdateBounds();
    UpdateEntrySide();
}

std::string TInputLine::AsText() const {
    // Kind fills the low byte and InputLetter + 1 the bits from 16 up: SourceId 7, Kind 2 and
    // letter 1 give "7,131074:" and then "x,y" pairs. A letter of -1 packs to 0.
    std::string text = std::to_string(SourceId) + "," +
                       std::to_string(int(uint8_t(Kind)) + 65536 * (int(InputLetter) + 1)) + ":";
    for (int i = 0; i < PointCount; ++i)
        text += std::to_string(Points[i].x()) + "," + std::to_string(Points[i].y()) + ",";
    // Removes the comma after the last coordinate.
    if (PointCount > 0)
        text.pop_back();
    return text;
}

TWireRead TInputLine::FromText(std::string_view text) {
    TTokenString tokens;
    tokens.SetText(text);
    // Points read before a failure are kept, so a Failed wire may still hold part of its route.
    PointCount = 0;
    TWireRead result = TWireRead::Whole;
    int source = 0, kind = 0;
    tokens.SetSeparator(',');
    if (!tokens.NextInt(source)) {
        result = TWireRead::Failed;
    } else {
        SourceId = source;
        // The kind token ends at ':', and the coordinates after it are comma-separated again.
        tokens.SetSeparator(':');
        if (!tokens.NextInt(kind))
            result = TWireRead::Failed;
    }
    if (result == TWireRead::Whole) {
        Kind = static_cast<int8_t>(kind & 0xFF);
        // Reverses the packing in AsText: 131074 gives Kind 2 and letter 1, and an upper part of 0
        // gives -1, no letter.
        InputLetter = static_cast<int8_t>(((kind >> 16) & 0xFFFF) - 1);
        tokens.SetSeparator(',');
        while (tokens.HasMore()) {
            int x = 0, y = 0;
            // A point beyond the cell's range is a damaged number, as a token that is none.
            if (!tokens.NextInt(x) || !tokens.NextInt(y) || !InCellRange(x) || !InCellRange(y)) {
                result = TWireRead::Failed;
                break;
            }
            if (PointCount < MaxWirePoints) {
                Points[PointCount++] = QPoint(x, y);
                continue;
            }
            // The store keeps the first 20 points and the last, which lies on the destination.
            result = TWireRead::Cut;
            // Each surplus point overwrites the last slot, so after the loop that slot holds the
            // final point read.
            Points[MaxWirePoints - 1] = QPoint(x, y);
        }
    }
    UpdateEntrySide();
    UpdateBounds();
    return result;
}

void TInputLine::UpdateBounds() {
    // With fewer than two points there is no line, so Bounds is empty.
    if (PointCount < 2) {
        Bounds = {};
        return;
    }
    TRect r{Points[0].x(), Points[0].y(), Points[0].x(), Points[0].y()};
    for (int i = 1; i < PointCount; ++i) {
        r.Left = std::min(r.Left, Points[i].x());
        r.Top = std::min(r.Top, Points[i].y());
        r.Right = std::max(r.Right, Points[i].x());
        r.Bottom = std::max(r.Bottom, Points[i].y());
    }
    // A wire with an input letter gets a 20 pixel margin to cover the letter drawn next to its
    // arrowhead; others get 4.
    const int margin = InputLetter != -1 ? 20 : 4;
    Bounds = {r.Left - margin, r.Top - margin, r.Right + margin, r.Bottom + margin};
}

void TInputLine::UpdateEntrySide() {
    // Gives the side of the end point on which the previous point lies, i.e. the side through
    // which the wire enters its destination; a previous point to the left gives 0.
    EntrySide = PointCount >= 2 ? SideOf(Points[PointCount - 2], Points[PointCount - 1]) : 0;
}

namespace {

QColor WireColor(int kind) {
    const TCellDisplay& d = CellDisplay();
    switch (kind) {
    // Kinds 2, 3 and 4 have their own colours; every other value, unknown ones included, uses the
    // integer colour.
    case 2:
        return d.LineColorText;
    case 3:
        return d.LineColorTime;
    case 4:
        return d.LineColorDate;
    default:
        return d.LineColorInt;
    }
}

// Text placed at (x, y) as the Windows text alignment flags place it.
enum class HAlign { Left, Right };
enum class VAlign { Top, Bottom };

// QPainter::drawText takes a baseline, so a top reference adds the ascent and a bottom one
// subtracts the descent; right alignment starts the text one text width to the left of x.
void DrawAlignedText(QPainter& canvas, int x, int y, const QString& text, HAlign h, VAlign v) {
    const QFontMetrics metrics(canvas.font());
    const int left = h == HAlign::Right ? x - metrics.horizontalAdvance(text) : x;
    const int baseline = v == VAlign::Top ? y + metrics.ascent() : y - metrics.descent();
    canvas.drawText(left, baseline, text);
}

// Only the first count points form the polygon; the rest of the array is ignored.
QPolygon PointsPolygon(const std::array<QPoint, MaxWirePoints>& points, int count) {
    return QPolygon(QList<QPoint>(points.begin(), points.begin() + count));
}

// Used with the XOR composition mode, so drawing the same line twice restores the pixels.
QPen XorDottedPen() {
    QPen pen(CellDisplay().CellGridColor, 1, Qt::DotLine);
    return pen;
}

} // namespace

void TInputLine::Draw(QPainter& canvas) const {
    if (PointCount < 2 || Hidden)
        return;
    canvas.save();
    const QColor color = WireColor(Kind);
    canvas.setPen(QPen(color, 1));
    canvas.setBrush(color);
    canvas.drawPolyline(PointsPolygon(Points, PointCount));

    // The arrowhead follows the last segment, from s to the target point t.
    const QPoint t = Points[PointCount - 1];
    const QPoint s = Points[PointCount - 2];
    const int dx = t.x() - s.x(), dy = t.y() - s.y();
    double a;
    if (dx == 0)
        a = dy >= 0 ? -M_PI / 2 : M_PI / 2;
    else
        a = std::atan(double(dy) / dx);
    // Each arm is 12 pixels long, at pi/10 on either side of the segment's angle; atan only covers
    // half the circle, so the sign of dx chooses between adding and subtracting the offset, and
    // the arms always point back toward s.
    auto corner = [&](double angle) {
        const QPoint offset(int(std::lrint(12 * std::cos(angle))),
                            int(std::lrint(12 * std::sin(angle))));
        return dx <= 0 ? t + offset : t - offset;
    };
    const QPoint c1 = corner(a + M_PI / 10);
    const QPoint c2 = corner(a - M_PI / 10);
    const QPoint head[] = {c1, t, c2};
    canvas.drawPolygon(head, 3);

    if (InputLetter >= 0) {
        canvas.setBrush(Qt::NoBrush);
        // The letter is placed by the midpoint of the two arm ends and pushed away from the line
        // on the side given by EntrySide and the segment's direction.
        const QPoint m((c1.x() + c2.x()) / 2, (c1.y() + c2.y()) / 2);
        const bool up = t.y() < s.y();
        const bool left = t.x() < s.x();
        const QString letter(QChar('a' + InputLetter));
        switch (EntrySide) {
        case 0:
            DrawAlignedText(canvas, m.x() + 2, up ? m.y() - 5 : m.y() + 5, letter, HAlign::Right,
                            up ? VAlign::Bottom : VAlign::Top);
            break;
        case 1:
            DrawAlignedText(canvas, left ? m.x() - 2 : m.x() + 2, m.y() - 2, letter,
                            left ? HAlign::Right : HAlign::Left, VAlign::Bottom);
            break;
        case 2:
            DrawAlignedText(canvas, m.x() - 2, up ? m.y() - 5 : m.y() + 5, letter, HAlign::Left,
                            up ? VAlign::Bottom : VAlign::Top);
            break;
        default:
            DrawAlignedText(canvas, left ? m.x() - 2 : m.x() + 2, m.y() + 2, letter,
                            left ? HAlign::Right : HAlign::Left, VAlign::Top);
            break;
        }
    }
    canvas.restore();
}

void TInputLine::DrawSelected(QPainter& canvas) const {
    if (PointCount < 2)
        return;
    canvas.save();
    // XOR drawing lets a second call remove the highlight without a full repaint.
    canvas.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    canvas.setPen(XorDottedPen());
    canvas.setBrush(Qt::NoBrush);
    canvas.drawPolyline(PointsPolygon(Points, PointCount));
    for (int i = 0; i < PointCount; ++i)
        canvas.drawRect(Points[i].x() - 3, Points[i].y() - 3, 6, 6);
    canvas.restore();
}

void TInputLine::DrawRubberBand(QPainter& canvas) const {
    if (PointCount < 1)
        return;
    canvas.save();
    canvas.setPen(QPen(CellDisplay().CellGridColor, 1));
    // The fixed part, up to the second-last point, is drawn solid; only the moving last segment is
    // drawn in XOR so it can be erased and redrawn as the mouse moves.
    if (PointCount >= 2)
        canvas.drawPolyline(PointsPolygon(Points, PointCount - 1));
    canvas.restore();
    DrawLastSegmentXor(canvas);
}

void TInputLine::FixCornerAndContinue(QPainter& canvas, QPoint p) {
    if (PointCount < 1)
        return;
    // The moving end is fixed at p, and that segment is drawn solid before AddPoint; after
    // AddPoint the index PointCount - 2 would name another point.
    Points[PointCount - 1] = p;
    canvas.save();
    canvas.setPen(QPen(CellDisplay().CellGridColor, 1));
    if (PointCount >= 2)
        canvas.drawLine(Points[PointCount - 2], Points[PointCount - 1]);
    canvas.restore();
    // The new point starts at p as well, so the next XOR segment has zero length until the end
    // moves.
    AddPoint(p);
    DrawLastSegmentXor(canvas);
}

void TInputLine::DrawLastSegmentXor(QPainter& canvas) const {
    if (PointCount < 2)
        return;
    canvas.save();
    canvas.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    canvas.setPen(XorDottedPen());
    canvas.drawLine(Points[PointCount - 2], Points[PointCount - 1]);
    canvas.restore();
}

// ---- blocks

TBlock::TBlock(int32_t id, EngineHandle) : ID(id) {}

TBlock::~TBlock() {
    // Has TReadReport drop whatever it keeps for this block as the block goes away.
    TReadReport::Forget(*this);
}

void TBlock::AssignTo(TBlock& target) const {
    // The runtime types must match exactly, so a derived type does not count as its base; only
    // Rect is copied here.
    if (typeid(target) != typeid(*this))
        throw EBlockError("Fehler bei T" + ClassAlias() + ".AssignTo: Falscher Zieltyp");
    target.Rect = Rect;
}

bool TBlock::InputHitTest(QPoint, int& index, TInputLine*& wire) const {
    // Blocks without inputs report no hit, with index -1 and no wire.
    index = -1;
    wire = nullptr;
    return false;
}

bool TBlock::EditData(int, bool& changed) {
    // By default a block has no data to edit and reports no change.
    changed = false;
    return false;
}

bool TBlock::MoveBy(QPoint offset) {
    const TRect old = Rect;
    Rect.Offset(offset.x(), offset.y());
    if (CellDisplay().CellAlignAtGrid)
        SnapRectToGrid(Rect);
    // True only when snapping leaves the top-left moved; a small drag that snaps back gives false.
    return Rect.Left != old.Left || Rect.Top != old.Top;
}

void TBlock::MoveWithWires(QPoint offset) {
    Rect.Offset(offset.x(), offset.y());
    if (CellDisplay().CellAlignAtGrid)
        SnapRectToGrid(Rect);
}

void TBlock::SetCellNumber(uint16_t cell) {
    // The cell number fills the upper 16 bits, ORed with LocalNumber(): cell 3 and local number 5
    // give 0x30005.
    ID = static_cast<int32_t>((uint32_t(cell) << 16) | LocalNumber());
}

int FitInRange(int64_t first, int64_t length) {
    // Lowers first so that first + length stays within MaxCellCoordinate; 64-bit arithmetic keeps
    // the sum from overflowing, and a lower first is returned unchanged.
    return int(std::min(first, int64_t(MaxCellCoordinate) - length));
}

void SetRectSize(TRect& r, int width, int height) {
    // The size is clamped first, then Left and Top move back as needed so Right and Bottom stay
    // within range.
    width = std::clamp(width, 0, MaxCellCoordinate);
    height = std::clamp(height, 0, MaxCellCoordinate);
    r.Left = FitInRange(r.Left, width);
    r.Top = FitInRange(r.Top, height);
    r.Right = r.Left + width;
    r.Bottom = r.Top + height;
}

int TopInRange(int top, int height) {
    // Leaves one extra grid step of room below the given height.
    return FitInRange(top, std::clamp(height, 0, MaxCellCoordinate) + GridSize);
}

TRectRead ReadRectLine(std::string_view line, TRect& r) {
    // Wide enough that no field read, nor a size added to it, overflows.
    int64_t fields[4] = {r.Left, r.Top, r.Right, r.Bottom};
    // Missing sides are rebuilt from the rectangle's current size.
    const int64_t width = int64_t(r.Right) - r.Left, height = int64_t(r.Bottom) - r.Top;
    TTokenString tokens;
    tokens.SetText(line);
    int read = 0;
    // Reads up to four leading integers and stops at the first token that is none.
    for (int value = 0; read < 4 && tokens.NextInt(value); ++read)
        fields[read] = value;
    // With fewer than two numbers there is no position, and r is left untouched.
    if (read < 2)
        return TRectRead::Placeless;
    // The writer never writes a side behind its opposite one: such a size did not read.
    if (read == 4 && (fields[2] < fields[0] || fields[3] < fields[1]))
        read = 2;
    // With r = (0, 0, 40, 20), the line "100,50" gives (100, 50, 140, 70) and the result Part.
    if (read < 3)
        fields[2] = fields[0] + width;
    if (read < 4)
        fields[3] = fields[1] + height;
    // If any field is out of range, r is left untouched.
    if (!std::all_of(std::begin(fields), std::end(fields), InCellRange))
        return TRectRead::Outside;
    r = {int(fields[0]), int(fields[1]), int(fields[2]), int(fields[3])};
    return read == 4 ? TRectRead::Whole : TRectRead::Part;
}

bool IsRectLine(std::string_view line) {
    int value = 0;
    // Only the text before the first comma is checked, so "5,x" still counts as a rectangle line.
    return ParseInt(line.substr(0, line.find(',')), value);
}

bool TBlock::LoadBaseLines(const TLines& lines, size_t& index) {
    if (index >= lines.size())
        return false;
    // The line is consumed even when it does not read whole.
    return ReadRectLine(lines[index++], Rect) == TRectRead::Whole;
}

bool TBlock::SaveBaseLines(TLines& lines) const {
    char line[64];
    // 64 bytes hold four ints with their commas and signs.
    std::snprintf(line, sizeof line, "%d,%d,%d,%d", Rect.Left, Rect.Top, Rect.Right, Rect.Bottom);
    lines.push_back(line);
    return true;
}

bool TBlock::LoadFromLines(const TLines& lines, size_t& index, size_t end, TSectionRead* read) {
    TSectionRead own;
    if (read)
        own.Skip = read->Skip;
    bool ok = true;
    const auto pass = [&own](const std::string& line) { AddOnce(own.Stray, line); };
    // Each line by what it is: what no kind claims is the rectangle or free text. A line right
    // behind a copy of itself (the alias and the number line too) is not taken again.
    std::vector<size_t> free, copies;
    for (size_t i = index; i < end;) {
        // The line the caller marked to skip is passed over.
        if (i == own.Skip) {
            ++i;
            continue;
        }
        if (IsRepeatedLine(lines, i)) {
            copies.push_back(i++);
            continue;
        }
        const size_t at = i;
        switch (LoadOwnLine(lines, i, end)) {
        case TOwnLine::None:
            // A marker the block does not know is no text of it: a text's marker is escaped.
            if (IsMarkerLine(lines[i]))
                pass(lines[i]);
            else
                free.push_back(i);
            ++i;
            break;
        case TOwnLine::Failed:
            ok = false;
            break;
        case TOwnLine::Repeated:
            pass(lines[at]);
            break;
        case TOwnLine::Missing:
            own.Damaged = true;
            break;
        case TOwnLine::Read:
            break;
        }
        // When LoadOwnLine consumed nothing, step on anyway so the loop always ends.
        if (i == at)
            ++i;
    }
    // The first line that stands for a rectangle is it, one read whole first; the own lines are
    // read also behind a damaged one, so the block keeps its type.
    auto rect = std::find_if(free.begin(), free.end(), [&lines](size_t line) {
        TRect probe;
        if (!IsRectLine(lines[line]))
            return false;
        const TRectRead how = ReadRectLine(lines[line], probe);
        return how == TRectRead::Whole || how == TRectRead::Outside;
    });
    // With no whole or out-of-range candidate, the first line that merely starts like a rectangle
    // is used, and it is read as Part, Outside or Placeless.
    if (rect == free.end())
        rect = std::find_if(free.begin(), free.end(),
                            [&lines](size_t line) { return IsRectLine(lines[line]); });
    own.Rect = TRectRead::Missing;
    if (rect != free.end()) {
        own.Rect = ReadRectLine(lines[*rect], Rect);
        free.erase(rect);
    }
    // A block short of its lines takes copies back: a comment whose text reads as the line
    // before it.
    while (free.size() < FreeLinesNeeded() && !copies.empty()) {
        // upper_bound keeps the free lines in file order, so the returned copy takes its place in
        // the text.
        free.insert(std::upper_bound(free.begin(), free.end(), copies.front()), copies.front());
        copies.erase(copies.begin());
    }
    // Copies still unused are reported as stray lines.
    for (const size_t copy : copies)
        pass(lines[copy]);
    std::vector<std::string_view> text;
    for (const size_t line : free)
        text.push_back(lines[line]);
    const TOwnLine rest = LoadFreeLines(text);
    if (rest != TOwnLine::Read)
        ok = false;
    // Free text that LoadFreeLines left in `text` marks the block as damaged.
    if (rest == TOwnLine::Missing || !text.empty())
        own.Damaged = true;
    UpdateSize();
    // The whole section counts as consumed, whatever the outcome.
    index = end;
    if (read)
        *read = own;
    // Success needs no failed own line, free lines read in full and a rectangle read whole.
    return ok && own.Rect == TRectRead::Whole;
}

bool TBlock::SaveToLines(TLines& lines) const {
    // LoadFromLines sorts lines by content rather than position, so this order is how they are
    // written but is not needed for reading.
    lines.push_back(ClassAlias());
    lines.push_back("ID=" + std::to_string(ID));
    return SaveBaseLines(lines) && SaveOwnLines(lines);
}
