/*
 * Keeps a text as a doubly linked list of paragraph nodes, each holding its bytes and the offsets
 * where its wrapped screen lines start, and keeps paragraph, line and byte counts in step with
 * them. Public edits check limits with CheckRoom, reset the changed-line range with BeginChange,
 * and then run primitive P steps. Each P step changes a node, adds undo records, rewraps, widens
 * the changed range and reports a TParaChange. Nodes live in an id table, so undo records can hold
 * unlinked paragraphs by id until they release them. Every TVedRingMember sharing the list sits in
 * one circular ring: each change is passed round it, and the last member to leave deletes the
 * list.
 */
#include "editor/paralist.h"

#include "editor/vedexcept.h"
#include "editor/vedutil.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace ved {

namespace {

// A length of zero or less counts as no tab, so memchr never gets a size cast from a negative int.
bool HasTab(const char* text, int length) {
    return length > 0 && std::memchr(text, '\t', static_cast<size_t>(length)) != nullptr;
}

// Zero or negative columns and INT32_MAX turn wrapping off; WrapWhole and Rewrap then keep a
// single line start at offset 0.
bool NoWrap(int32_t column) {
    return column <= 0 || column == INT32_MAX;
}

// Start of the line after the one starting at `start`, or `length` when the rest fits.
int NextLineStart(const char* t, int length, int start, int32_t column, bool tabs, int tabSize) {
    // fit is how many characters of the rest fit in `column` screen columns. Without tabs each
    // byte takes one column, so it is simply the smaller of the two counts.
    const int rest = length - start;
    int fit = tabs ? CharsInColumns(t + start, rest, column, tabSize) : std::min(column, rest);
    // If fit were 0, the wrap loops in WrapWhole and Rewrap would never advance.
    int candidate = start + std::max(fit, 1); // a line holds at least one character
    if (candidate >= length)
        return length;
    // Scans back from the candidate itself, so a blank exactly at the column still breaks there.
    // Example: column 8 and the text "hello world again" give candidate 8 ('r'); the blank at 5 is
    // found and the next line starts at 6. With no blank or hyphen, the line is cut at the
    // candidate, mid-word.
    for (int i = candidate; i >= start; --i) {
        if (IsBlank(t[i]) || t[i] == '-') {
            // the new line starts after the blanks (or hyphen and blanks): trailing blanks
            // stay on the line
            int next = i + 1;
            while (next < length && IsBlank(t[next]))
                ++next;
            return next;
        }
    }
    return candidate;
}

// Runs an edit bracket: notify flag off and one undo group, both restored on every way out.
class CompoundScope {
public:
    // previous_ keeps what BeginGroup returned and hands it back to EndGroup, the same pairing
    // that PReplace and DeleteRange make by hand.
    CompoundScope(bool& notify, TUndoBuffer& undo)
        : notify_(notify), saved_(notify), undo_(undo), previous_(undo.BeginGroup()) {
        // With notify_ off, Changed neither moves bookmarks nor tells the ring about each step;
        // SplitPara and JoinPara send one combined change after the scope closes.
        notify_ = false;
    }
    ~CompoundScope() {
        // Runs on a normal exit and on a thrown exception alike, so a failed allocation inside the
        // bracket cannot leave notifications off or the undo group open.
        notify_ = saved_;
        undo_.EndGroup(previous_);
    }

private:
    bool& notify_;
    bool saved_;
    TUndoBuffer& undo_;
    bool previous_;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// TParaChange

void TParaChange::Adjust(int32_t& p, int32_t& x, int32_t paraCount) const {
    // Moves position (p, x) so it still points at the same text after the change. Text inserted at
    // or before x pushes x right. An x inside deleted text falls to the deletion's start: deleting
    // 4 bytes from position 5 sends x 6 to 5 and x 10 to 6.
    switch (kind) {
    case TParaChangeKind::InsertedText:
        if (p == paragraph && x >= position)
            x += count;
        break;
    case TParaChangeKind::DeletedText:
        if (p == paragraph && x >= position)
            x = x < position + count ? position : x - count;
        break;
    // Example: paragraph 2 split at 5 with indent 2 moves x 8 to paragraph 3, position 8 - 5 + 1 +
    // 2 = 6, just past the indent and the three characters that moved ahead of it.
    case TParaChangeKind::InsertedBreak:
        if (p > paragraph) {
            ++p;
        } else if (p == paragraph && x >= position) {
            p = paragraph + 1;
            x = x - position + 1 + indent;
        }
        break;
    case TParaChangeKind::InsertedPara:
        if (p >= paragraph)
            ++p;
        break;
    // A position on the deleted paragraph keeps its number, which now names the next paragraph,
    // and goes to its start. A number past the new end falls back to the start of the last
    // paragraph.
    case TParaChangeKind::DeletedPara:
        if (p == paragraph)
            x = 1;
        else if (p > paragraph)
            --p;
        if (p > paraCount) {
            p = paraCount;
            x = 1;
        }
        break;
    // The second paragraph's text now follows at `position`: a join at 11 turns its x 3 into 13.
    // Later paragraphs move up one.
    case TParaChangeKind::JoinedPara:
        if (p == paragraph + 1) {
            p = paragraph;
            x += position - 1;
        } else if (p > paragraph + 1) {
            --p;
        }
        break;
    // Only the line wrapping changed and no text moved, so positions stay as they are.
    case TParaChangeKind::Rewrapped:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// TVedRingMember

TVedRingMember::~TVedRingMember() {
    // Leaving the ring may delete the shared list when this is its last member.
    LeaveRing();
}

void TVedRingMember::ParaListChanged(const TParaChange&, const TVedRingMember*) {}

// A member alone in its ring is the list's last user and deletes it. Otherwise ownership is passed
// on if needed and the two neighbours are joined. Afterwards the member is a ring of one with no
// list, so a second call does nothing.
void TVedRingMember::LeaveRing() {
    TParaList* list = list_;
    if (!list)
        return;
    if (next_ == this) {
        delete list;
    } else {
        // owner_ is where NotifyRing starts when no actor is given and where Attach splices in new
        // members, so it must stay a member of the ring.
        if (list->owner_ == this)
            list->owner_ = next_;
        prev_->next_ = next_;
        next_->prev_ = prev_;
    }
    next_ = prev_ = this;
    list_ = nullptr;
}

// Leaving first matters. When this member was alone, its old list is deleted before the new one
// takes its place; otherwise the other members keep the old list.
void TVedRingMember::CreateParaList(bool wordWrap, uint16_t undoSize) {
    LeaveRing();
    list_ = new TParaList(this, wordWrap, undoSize);
}

// Swaps in an empty list with the same limits and settings, while other ring members keep the old
// list. With no list yet, it makes a default one: no word wrap and an undo size of 8192.
void TVedRingMember::RenewParaList() {
    if (!list_) {
        CreateParaList(false, 8192);
        return;
    }
    // Every setting is copied out before CreateParaList runs, because that call deletes `old` when
    // this member is its only user.
    const TParaList& old = *list_;
    const int32_t byteLimit = old.ByteLimit(), paraLimit = old.ParaLimit(),
                  lengthLimit = old.ParaLengthLimit(), column = old.WrapColumn();
    const bool wrap = old.WordWrap();
    const uint8_t tabSize = old.TabSize();
    const uint16_t undoSize = old.UndoBufferSize();
    CreateParaList(false, undoSize);
    list_->SetByteLimit(byteLimit);
    list_->SetParaLimit(paraLimit);
    list_->SetParaLengthLimit(lengthLimit);
    // These are written straight into the fields rather than through SetWrapColumn, SetTabSize or
    // SetWordWrap, which would rewrap; the new list holds only one empty paragraph.
    list_->wrapColumn_ = column;
    list_->tabSize_ = tabSize;
    list_->wordWrap_ = wrap;
}

// Does nothing when asked to join itself, a member with no list, or its own ring. Otherwise it
// leaves its current ring, which may delete its old list, and is spliced in right after the other
// ring's owner.
void TVedRingMember::Attach(TVedRingMember& other) {
    if (&other == this || !other.list_ || other.list_ == list_)
        return;
    TParaList* list = other.list_;
    LeaveRing();
    list_ = list;
    TVedRingMember* owner = list->owner_;
    next_ = owner->next_;
    prev_ = owner;
    owner->next_->prev_ = this;
    owner->next_ = this;
    ParaListChanged(TParaChange{}, nullptr); // Rewrapped: recompute positions and refresh
}

// ---------------------------------------------------------------------------------------------
// TParaList: construction and node table

TParaList::TParaList(TVedRingMember* owner, bool wordWrap, uint16_t undoSize)
    : owner_(owner), wordWrap_(wordWrap) {
    // Slot 0 stays empty, so NodeById(0) returns null and no real node gets id 0.
    nodes_.emplace_back(); // id 0 means none
    // The undo buffer exists before the first node is made, and the list starts as one empty
    // linked paragraph of one line.
    undo_.reset(new TUndoBuffer(this, undoSize));
    TParaNode* node = NewNode("", 0);
    node->linked_ = true;
    first_ = last_ = node;
    paraCount_ = 1;
    lineCount_ = 1;
}

TParaList::~TParaList() {
    undo_.reset(); // releases the nodes its records hold
    for (TParaNode* n = first_; n; n = n->next_)
        n->linked_ = false;
    // Destroys every remaining node, linked or not.
    nodes_.clear();
}

// Returns a new unlinked node holding a copy of the text, reusing a freed id when there is one. A
// throw from make_unique, the copy or emplace_back leaves nodes_ and freeIds_ as they were.
// bad_alloc is turned into EOutOfMemory.
TParaNode* TParaList::NewNode(const char* text, int length) {
    try {
        auto node = std::make_unique<TParaNode>();
        node->text_.assign(text, static_cast<size_t>(length));
        uint32_t id;
        if (!freeIds_.empty()) {
            id = freeIds_.back();
            freeIds_.pop_back();
        } else {
            id = static_cast<uint32_t>(nodes_.size());
            nodes_.emplace_back();
        }
        node->id_ = id;
        nodes_[id] = std::move(node);
        return nodes_[id].get();
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}

// Out-of-range ids, id 0 and the ids of freed slots all give null.
TParaNode* TParaList::NodeById(uint32_t id) const {
    return id < nodes_.size() ? nodes_[id].get() : nullptr;
}

// Undo records hold nodes by id; this count keeps an unlinked node alive while any record refers
// to it.
void TParaList::RetainNode(uint32_t id) {
    if (TParaNode* node = NodeById(id))
        ++node->refs_;
}

void TParaList::ReleaseNode(uint32_t id) {
    if (TParaNode* node = NodeById(id)) {
        --node->refs_;
        Collect(node);
    }
}

// A node is freed only once it is out of the text and no record refers to it. The cache is cleared
// first so it never points at freed memory, and the id goes on freeIds_ for NewNode to reuse.
void TParaList::Collect(TParaNode* node) {
    if (node->linked_ || node->refs_ > 0)
        return;
    const uint32_t id = node->id_;
    if (cache_.node == node)
        InvalidateCache();
    nodes_[id].reset();
    freeIds_.push_back(id);
}

// ---------------------------------------------------------------------------------------------
// Lookups

void TParaList::InvalidateCache() {
    // An empty cache has a null node, which Seek and NearestStart skip.
    cache_ = LineCache{};
}

// Picks where a walk to the target starts: the first paragraph, the last one or the cache,
// whichever is the fewest steps away. Example: with 100 paragraphs and target 90, the first is 89
// steps away and the last 10; a cache at 85 is 5 away and wins.
TParaList::LineCache TParaList::NearestStart(int32_t fromFirst, int32_t fromLast,
                                             int32_t fromCache) const {
    LineCache start{first_, 1, 1};
    int32_t best = fromFirst;
    if (fromLast < best) {
        start = {last_, paraCount_, lineCount_ - last_->LineCount() + 1};
        best = fromLast;
    }
    if (cache_.node && fromCache < best)
        start = cache_;
    return start;
}

// Finds the paragraph holding a 1-based paragraph number or, with byLine, a screen line.
// Out-of-range targets give an empty LineCache. Otherwise it walks node by node from NearestStart
// and leaves the result in cache_ for the next call.
TParaList::LineCache TParaList::Seek(int32_t target, bool byLine) {
    const auto start = [byLine](const LineCache& at) {
        return byLine ? at.firstLine : at.paragraph;
    };
    const auto span = [byLine](const TParaNode* node) { return byLine ? node->LineCount() : 1; };
    const int32_t count = byLine ? lineCount_ : paraCount_;
    if (target < 1 || target > count)
        return {};
    // A cache hit needs no walk, because the target lies within the cached paragraph's span.
    if (cache_.node && target >= start(cache_) && target < start(cache_) + span(cache_.node))
        return cache_;
    LineCache at = NearestStart(target - 1, count - target, std::abs(start(cache_) - target));
    while (start(at) + span(at.node) <= target) {
        at.firstLine += at.node->LineCount();
        at.node = at.node->next_;
        ++at.paragraph;
    }
    // Walking back, the previous node's line count is subtracted after stepping onto it, since it
    // is that node's first line that the walk needs.
    while (start(at) > target) {
        at.node = at.node->prev_;
        --at.paragraph;
        at.firstLine -= at.node->LineCount();
    }
    cache_ = at;
    return at;
}

// On failure, node and firstLine are left untouched.
bool TParaList::Locate(int32_t paragraph, TParaNode*& node, int32_t& firstLine) {
    const LineCache at = Seek(paragraph, false);
    if (!at.node)
        return false;
    node = at.node;
    firstLine = at.firstLine;
    return true;
}

bool TParaList::LocateLine(int32_t line, TParaNode*& node, int32_t& paragraph, int32_t& firstLine) {
    const LineCache at = Seek(line, true);
    if (!at.node)
        return false;
    node = at.node;
    paragraph = at.paragraph;
    firstLine = at.firstLine;
    return true;
}

TParaNode* TParaList::Node(int32_t paragraph) {
    TParaNode* node = nullptr;
    int32_t line;
    return Locate(paragraph, node, line) ? node : nullptr;
}

// An invalid paragraph gives an empty string and length 0 rather than null.
const char* TParaList::ParaText(int32_t paragraph, int& length) {
    TParaNode* node = Node(paragraph);
    length = node ? node->Length() : 0;
    return node ? node->Text() : "";
}

int TParaList::ParaLength(int32_t paragraph) {
    TParaNode* node = Node(paragraph);
    return node ? node->Length() : 0;
}

// Returns a pointer into the paragraph text, not a terminated string: only `length` bytes belong
// to the line. Example: starts {0, 8, 15} in a 20-byte paragraph and line index 1 give offset 8
// and length 7; the last line runs to the paragraph end. An invalid line gives an empty string of
// length 0 and a null node.
TParaNode* TParaList::GetLine(int32_t line, const char*& text, int& length) {
    TParaNode* node;
    int32_t paragraph, firstLine;
    if (!LocateLine(line, node, paragraph, firstLine)) {
        text = "";
        length = 0;
        return nullptr;
    }
    const int index = line - firstLine;
    const int start = node->LineStart(index);
    const int end = index + 1 < node->LineCount() ? node->LineStart(index + 1) : node->Length();
    text = node->Text() + start;
    length = end - start;
    return node;
}

int TParaList::LineLength(int32_t line) {
    const char* text;
    int length;
    GetLine(line, text, length);
    return length;
}

// Maps a 1-based position to a screen line and a 1-based column by finding the last line start at
// or before its offset. Example: with starts {0, 8, 15}, position 10 is offset 9, on line index 1
// at column 2, while position 9 (offset 8) begins that line at column 1. Positions past the end
// stay on the last line, and positions below 1 count as 1.
bool TParaList::LineOfPos(int32_t paragraph, int32_t position, int32_t& line, int32_t& column) {
    TParaNode* node;
    int32_t firstLine;
    if (!Locate(paragraph, node, firstLine))
        return false;
    const int offset = std::max(position, 1) - 1;
    int index = node->LineCount() - 1;
    while (index > 0 && node->LineStart(index) > offset)
        --index;
    line = firstLine + index;
    column = offset - node->LineStart(index) + 1;
    return true;
}

// offset is the 0-based start of the line within its paragraph, so offset + column is a paragraph
// position.
bool TParaList::ParaOfLine(int32_t line, int32_t& paragraph, int32_t& offset) {
    TParaNode* node;
    int32_t firstLine;
    if (!LocateLine(line, node, paragraph, firstLine))
        return false;
    offset = node->LineStart(line - firstLine);
    return true;
}

// Both wrap the shared helpers with this list's tab size.
int TParaList::ColumnOfPos(const char* text, int length, int position) const {
    return ved::ColumnOfPos(text, length, position, tabSize_);
}

int TParaList::PosOfColumn(const char* text, int length, int column) const {
    return ved::PosOfColumn(text, length, column, tabSize_);
}

// ---------------------------------------------------------------------------------------------
// Wrapping

void TParaList::WrapWhole(TParaNode* node) {
    // Recomputes every line start of one node from scratch. It does not touch lineCount_ or the
    // changed range; callers update those.
    const int32_t column = EffectiveWrapColumn();
    node->lineStarts_.assign(1, 0);
    const int length = node->Length();
    if (NoWrap(column) || length == 0)
        return;
    const char* t = node->Text();
    const bool tabs = HasTab(t, length);
    for (int start = 0;;) {
        int next = NextLineStart(t, length, start, column, tabs, tabSize_);
        if (next >= length)
            break;
        // Line starts are stored as uint16_t offsets, and the paragraph length checks cap lengths
        // at MaxParaBytes.
        node->lineStarts_.push_back(static_cast<uint16_t>(next));
        start = next;
    }
}

// Updates a node's line starts after `removed` bytes at `offset` were replaced by `inserted`
// bytes, then adjusts lineCount_ and the changed range. When no whole rewrap is forced, wrapping
// restarts one line before the edit. It stops as soon as a new break lands on an old break shifted
// by the size change, and from there the old breaks are reused.
void TParaList::Rewrap(TParaNode* node, int32_t firstLine, int offset, int removed, int inserted,
                       bool whole) {
    const int oldCount = node->LineCount();
    const int32_t column = EffectiveWrapColumn();
    const char* t = node->Text();
    const int length = node->Length();
    const bool tabs = HasTab(t, length);
    int first, last;
    // With oldCount == 1 there are no old breaks to resync with. Callers set `whole` when the
    // removed text held a tab.
    if (whole || NoWrap(column) || length == 0 || tabs || oldCount == 1) {
        // Tabs make every later line depend on its columns: wrap the whole paragraph.
        WrapWhole(node);
        first = 0;
        last = node->LineCount() - 1;
    } else {
        std::vector<uint16_t> old = std::move(node->lineStarts_);
        // k is the old line holding the edit offset. Wrapping restarts one line earlier because a
        // change at the start of line k can let its first word fit back on line k - 1.
        int k =
            static_cast<int>(std::upper_bound(old.begin(), old.end(), offset) - old.begin()) - 1;
        const int begin = std::max(k - 1, 0);
        std::vector<uint16_t>& starts = node->lineStarts_;
        starts.assign(old.begin(), old.begin() + begin + 1);
        const int shift = inserted - removed;
        const int changeEnd = offset + removed; // end of the change in old offsets
        size_t j = static_cast<size_t>(begin) + 1;
        bool resynced = false;
        last = -1;
        for (int start = starts.back();;) {
            const int next = NextLineStart(t, length, start, column, false, tabSize_);
            if (next >= length)
                break;
            // Skips old breaks that lie inside the changed span or, once shifted, before the new
            // break; only an old break past the change can be reused.
            while (j < old.size() && (old[j] < changeEnd || old[j] + shift < next))
                ++j;
            // Example: old starts {0, 10, 20, 30} with 3 bytes inserted at offset 12 give k = 1,
            // begin = 0 and shift 3. If the new breaks come out at 10 and then 23, old 20 shifted
            // to 23 matches, so 33 is copied. The result is {0, 10, 23, 33} with last = 1.
            if (j < old.size() && old[j] + shift == next) {
                // the rest of the paragraph wraps as before, only shifted
                last = static_cast<int>(starts.size()) - 1;
                for (; j < old.size(); ++j)
                    starts.push_back(static_cast<uint16_t>(old[j] + shift));
                resynced = true;
                break;
            }
            starts.push_back(static_cast<uint16_t>(next));
            start = next;
        }
        if (!resynced)
            last = static_cast<int>(starts.size()) - 1;
        first = begin;
        // The line that holds the edit is reported as changed even when a resync comes before it.
        last = std::max(last, std::min(k, node->LineCount() - 1));
    }
    const int newCount = node->LineCount();
    // When the line count changes, every later line number shifts. So the range runs to the end,
    // and the cache, which stores first-line numbers, is dropped.
    if (newCount != oldCount) {
        lineCount_ += newCount - oldCount;
        InvalidateCache();
        MarkChanged(firstLine + first, INT32_MAX);
    } else {
        MarkChanged(firstLine + first, firstLine + last);
    }
}

// Reports through NotifyRing directly, not Changed, so bookmarks stay put and the ring hears of it
// even while notify_ is off.
void TParaList::RewrapAll() {
    int32_t lines = 0;
    for (TParaNode* n = first_; n; n = n->next_) {
        WrapWhole(n);
        lines += n->LineCount();
    }
    lineCount_ = lines;
    InvalidateCache();
    MarkChanged(1, INT32_MAX);
    NotifyRing(TParaChange{}, nullptr);
}

// A changedFirst_ of 0 means there is no range yet; otherwise the new range is merged into the old
// one.
void TParaList::MarkChanged(int32_t first, int32_t last) {
    if (changedFirst_ == 0) {
        changedFirst_ = first;
        changedLast_ = last;
    } else {
        changedFirst_ = std::min(changedFirst_, first);
        changedLast_ = std::max(changedLast_, last);
    }
}

// Public edits call this first, so the changed range afterwards covers only that edit.
void TParaList::BeginChange() {
    changedFirst_ = 0;
    changedLast_ = 0;
}

void TParaList::SetWordWrap(bool on) {
    if (on == wordWrap_)
        return;
    wordWrap_ = on;
    BeginChange();
    RewrapAll();
}

void TParaList::RewrapIfWrapping() {
    if (wordWrap_) {
        BeginChange();
        RewrapAll();
    }
}

void TParaList::SetWrapColumn(int32_t column) {
    if (column == wrapColumn_)
        return;
    wrapColumn_ = column;
    RewrapIfWrapping();
}

void TParaList::SetTabSize(uint8_t size) {
    if (size == tabSize_)
        return;
    tabSize_ = size;
    RewrapIfWrapping();
}

// Clearing the flag also calls MarkAllModified on the undo buffer, whose records carry the
// modified flag that Undo restores.
void TParaList::SetModified(bool modified) {
    modified_ = modified;
    if (!modified)
        undo_->MarkAllModified();
}

// Drops the old buffer and all its records before making the new one, so nodes held only by old
// records are released. The undo and redo history is lost.
void TParaList::SetUndoBufferSize(uint16_t size) {
    undo_.reset();
    undo_.reset(new TUndoBuffer(this, size));
}

// ---------------------------------------------------------------------------------------------
// Limits and bookmarks

uint16_t TParaList::CheckRoom(int32_t paragraph, int32_t paragraphs, int64_t bytes) {
    // Checks whether adding `paragraphs` paragraphs and `bytes` bytes at `paragraph` stays within
    // the limits, and returns VedOk or the first limit hit. Paragraph 0 skips the length check,
    // and so does adding paragraphs, whose callers check length themselves.
    if (paragraphs > 0 || paragraph > paraLimit_) {
        int64_t allowed = paraLimit_;
        // An empty last paragraph lets a target within the limit go one paragraph over. Example:
        // limit 100, 100 paragraphs and an empty last one; inserting before 50 gives allowed 101,
        // and 101 is not over it.
        if (paraLimit_ != NoLimit && paragraph <= paraLimit_ && last_->Length() == 0)
            ++allowed;
        if (static_cast<int64_t>(paraCount_) + paragraphs > allowed)
            return VedErrParaLimit;
    }
    // byteCount_ counts two bytes per paragraph on top of its text, as PLink and PUnlink add and
    // subtract Length() + 2.
    if (byteCount_ + bytes > byteLimit_)
        return VedErrByteLimit;
    if (paragraph != 0 && paragraphs == 0) {
        // the stored length is 16-bit whatever the configured limit says
        const int64_t limit = std::min<int64_t>(paraLengthLimit_, MaxParaBytes);
        const TParaNode* node = Node(paragraph);
        if (node && node->Length() + bytes > limit)
            return VedErrParaLength;
    }
    return VedOk;
}

// Markers run from 0 to 9, and paragraph 0 marks an unset one. Out-of-range numbers are ignored.
void TParaList::SetMarker(int n, int32_t paragraph, int32_t position) {
    if (n < 0 || n > 9)
        return;
    bookmarks_[n][0] = paragraph;
    bookmarks_[n][1] = position;
}

bool TParaList::SetMarkerAtLine(int n, int32_t line, int32_t column) {
    int32_t paragraph, offset;
    if (n < 0 || n > 9 || column < 1 || !ParaOfLine(line, paragraph, offset))
        return false;
    // Example: a line starting at offset 8 of its paragraph with column 3 gives position 11.
    SetMarker(n, paragraph, offset + column);
    return true;
}

void TParaList::ClearMarker(int n) {
    SetMarker(n, 0, 0);
}

bool TParaList::GetMarker(int n, int32_t& paragraph, int32_t& position) const {
    if (n < 0 || n > 9 || bookmarks_[n][0] == 0)
        return false;
    paragraph = bookmarks_[n][0];
    position = bookmarks_[n][1];
    return true;
}

// Bookmarks follow TParaChange::Adjust except for deletions: one inside deleted text or on a
// deleted paragraph is cleared instead of moved.
void TParaList::AdjustBookmarks(const TParaChange& c) {
    for (auto& mark : bookmarks_) {
        int32_t& p = mark[0];
        int32_t& x = mark[1];
        if (p == 0)
            continue;
        switch (c.kind) {
        case TParaChangeKind::DeletedText:
            if (p == c.paragraph && x >= c.position) {
                if (x < c.position + c.count)
                    p = x = 0;
                else
                    x -= c.count;
            }
            break;
        case TParaChangeKind::DeletedPara:
            if (p == c.paragraph)
                p = x = 0;
            else if (p > c.paragraph)
                --p;
            break;
        default:
            c.Adjust(p, x, paraCount_);
            break;
        }
    }
}

void TParaList::Changed(const TParaChange& change, TVedRingMember* actor) {
    // Inside a CompoundScope nothing is reported, bookmarks included; the caller reports the
    // combined change once the scope closes.
    if (!notify_)
        return;
    AdjustBookmarks(change);
    NotifyRing(change, actor);
}

void TParaList::NotifyRing(const TParaChange& change, TVedRingMember* actor) {
    // an editor of another text is no member of this ring: start from the owner then
    TVedRingMember* start = actor && actor->ParaList() == this ? actor : owner_;
    if (!start)
        return;
    TVedRingMember* m = start;
    // Each member hears once. The walk steps to the next member before notifying and stops after
    // notifying `start`, so the actor, when it is a member, hears last.
    do {
        m = m->RingNext();
        m->ParaListChanged(change, actor);
    } while (m != start);
}

// ---------------------------------------------------------------------------------------------
// Primitive steps

void TParaList::RecordPosition(int32_t paragraph, int32_t position) {
    // Adds a cursor-only record. Replaying it changes no text, but Undo and Redo take its
    // paragraph and position as the cursor they return.
    if (Recording())
        undo_->AddRecord(utPosition, modified_, paragraph, position, nullptr, 0);
}

// Primitive insert. The caller has checked that the paragraph exists, that the position lies
// within 1..Length()+1, and that the limits hold. revision_ counts every primitive step.
void TParaList::PInsertChars(TVedRingMember* actor, int32_t paragraph, int32_t position,
                             const char* text, int length) {
    ++revision_;
    TParaNode* node;
    int32_t firstLine;
    Locate(paragraph, node, firstLine);
    // The undo record stores the modified flag as it was before this step, and Undo puts that
    // value back.
    const bool was = modified_;
    node->text_.insert(static_cast<size_t>(position - 1), text, static_cast<size_t>(length));
    if (Recording())
        undo_->AddRecord(utInsertChars, was, paragraph, position, text, length);
    byteCount_ += length;
    modified_ = true;
    // The offset is 0-based, one less than the position.
    Rewrap(node, firstLine, position - 1, 0, length, false);
    Changed({TParaChangeKind::InsertedText, paragraph, position, length, 0}, actor);
}

void TParaList::PDeleteChars(TVedRingMember* actor, int32_t paragraph, int32_t position,
                             int count) {
    ++revision_;
    TParaNode* node;
    int32_t firstLine;
    Locate(paragraph, node, firstLine);
    const bool was = modified_;
    // The removed bytes go into the undo record. They also show whether a tab left the text, which
    // forces a whole-paragraph rewrap.
    const std::string removed =
        node->text_.substr(static_cast<size_t>(position - 1), static_cast<size_t>(count));
    node->text_.erase(static_cast<size_t>(position - 1), static_cast<size_t>(count));
    if (Recording())
        undo_->AddRecord(utDeleteChars, was, paragraph, position, removed.data(), count);
    byteCount_ -= count;
    modified_ = true;
    Rewrap(node, firstLine, position - 1, count, 0, HasTab(removed.data(), count));
    Changed({TParaChangeKind::DeletedText, paragraph, position, count, 0}, actor);
}

void TParaList::PReplace(TVedRingMember* actor, int32_t paragraph, int32_t position, int count,
                         const char* text, int length) {
    ++revision_;
    TParaNode* node;
    int32_t firstLine;
    Locate(paragraph, node, firstLine);
    const bool was = modified_;
    const std::string old =
        node->text_.substr(static_cast<size_t>(position - 1), static_cast<size_t>(count));
    node->text_.replace(static_cast<size_t>(position - 1), static_cast<size_t>(count), text,
                        static_cast<size_t>(length));
    if (Recording()) {
        const bool nul = old.find('\0') != std::string::npos ||
                         std::memchr(text, 0, static_cast<size_t>(length)) != nullptr;
        if (nul) {
            // a replace record ends its texts with NUL: a text holding one goes in as a
            // deletion and an insertion instead
            const bool previous = undo_->BeginGroup();
            undo_->AddRecord(utDeleteChars, was, paragraph, position, old.data(), count);
            undo_->AddRecord(utInsertChars, was, paragraph, position, text, length);
            undo_->EndGroup(previous);
        } else {
            undo_->AddReplaceRecord(was, paragraph, position, old.data(), count, text, length);
        }
    }
    byteCount_ += length - count;
    modified_ = true;
    Rewrap(node, firstLine, position - 1, count, length, HasTab(old.data(), count));
    // Listeners get a deletion and then an insertion at the same place, so each Adjust moves
    // positions as it would for the two steps.
    Changed({TParaChangeKind::DeletedText, paragraph, position, count, 0}, actor);
    Changed({TParaChangeKind::InsertedText, paragraph, position, length, 0}, actor);
}

// Links `node` in front of paragraph `number`, or after the last one when number is paraCount_ +
// 1, then wraps it and updates the counts. With `record` false, as for appends and replays, no
// undo record is added and modified_ is left alone. type and recordPara only fill the record; in a
// utParaAfter record, recordPara names the paragraph before the new one.
void TParaList::PLink(TVedRingMember* actor, TParaNode* node, int32_t number, TUndoType type,
                      int32_t recordPara, bool record) {
    ++revision_;
    TParaNode* before = number <= paraCount_ ? Node(number) : nullptr;
    node->next_ = before;
    // With no node after it, the new one becomes last_; with no node before it, it becomes first_.
    node->prev_ = before ? before->prev_ : last_;
    (node->prev_ ? node->prev_->next_ : first_) = node;
    (before ? before->prev_ : last_) = node;
    node->linked_ = true;
    WrapWhole(node);
    const bool was = modified_;
    ++paraCount_;
    byteCount_ += node->Length() + 2;
    lineCount_ += node->LineCount();
    // Cached first lines past this point are stale, so the cache goes before Locate finds the new
    // node's first line for the changed range.
    InvalidateCache();
    if (record) {
        if (Recording())
            undo_->AddNodeRecord(type, was, recordPara, 1, node->id_);
        modified_ = true;
    }
    TParaNode* located;
    int32_t firstLine = 1;
    Locate(number, located, firstLine);
    MarkChanged(firstLine, INT32_MAX);
    Changed({TParaChangeKind::InsertedPara, number, 1, 0, 0}, actor);
}

// Primitive unlink. Callers make sure another paragraph remains.
void TParaList::PUnlink(TVedRingMember* actor, int32_t paragraph) {
    ++revision_;
    TParaNode* node;
    int32_t firstLine;
    Locate(paragraph, node, firstLine);
    (node->prev_ ? node->prev_->next_ : first_) = node->next_;
    (node->next_ ? node->next_->prev_ : last_) = node->prev_;
    node->next_ = node->prev_ = nullptr;
    const bool was = modified_;
    --paraCount_;
    byteCount_ -= node->Length() + 2;
    lineCount_ -= node->LineCount();
    InvalidateCache();
    // Recording may drop redo or old records that refer to this node; it counts as part of
    // the text until the new record holds it, so that dropping them cannot free it.
    if (Recording())
        undo_->AddNodeRecord(utDeletePara, was, paragraph, 1, node->id_);
    node->linked_ = false;
    modified_ = true;
    MarkChanged(firstLine, INT32_MAX);
    Collect(node); // freed unless a record holds it
    Changed({TParaChangeKind::DeletedPara, paragraph, 1, 0, 0}, actor);
}

// ---------------------------------------------------------------------------------------------
// Edits

namespace {
// Turns a missing paragraph into EInvalidLineOrPara.
TParaNode* Require(TParaNode* node) {
    if (!node)
        throw EInvalidLineOrPara();
    return node;
}
} // namespace

// A position beyond the end pads with spaces. In a 5-byte paragraph, position 9 inserts three
// spaces and then the text at 6, so the text starts at 9. The padding counts toward the limits,
// and an invalid paragraph throws even when length is 0.
uint16_t TParaList::InsertChars(TVedRingMember* actor, int32_t paragraph, int32_t position,
                                const char* text, int length) {
    TParaNode* node = Require(Node(paragraph));
    if (length <= 0)
        return VedOk;
    position = std::max(position, 1);
    const int paraLength = node->Length();
    const int64_t pad = position > paraLength + 1 ? int64_t(position) - paraLength - 1 : 0;
    if (uint16_t code = CheckRoom(paragraph, 0, pad + length))
        return code;
    BeginChange();
    try {
        if (pad == 0) {
            PInsertChars(actor, paragraph, position, text, length);
        } else {
            std::string padded(static_cast<size_t>(pad), ' ');
            padded.append(text, static_cast<size_t>(length));
            PInsertChars(actor, paragraph, paraLength + 1, padded.data(),
                         static_cast<int>(padded.size()));
        }
    } catch (const std::bad_alloc&) {
        return VedErrMemory;
    }
    return VedOk;
}

// Positions below 1 count as 1. A start past the end deletes nothing, and the count is cut at the
// end: length 10, position 8 and count 5 delete 3 bytes.
uint16_t TParaList::DeleteChars(TVedRingMember* actor, int32_t paragraph, int32_t position,
                                int count) {
    TParaNode* node = Require(Node(paragraph));
    position = std::max(position, 1);
    if (count <= 0 || position > node->Length())
        return VedOk;
    count = std::min(count, node->Length() - position + 1);
    BeginChange();
    try {
        PDeleteChars(actor, paragraph, position, count);
    } catch (const std::bad_alloc&) {
        return VedErrMemory;
    }
    return VedOk;
}

// Past the end, a request that only deletes does nothing; anything else becomes an insertion,
// padded as InsertChars does. Room is checked only when the text grows.
uint16_t TParaList::ReplaceChars(TVedRingMember* actor, int32_t paragraph, int32_t position,
                                 int count, const char* text, int length) {
    TParaNode* node = Require(Node(paragraph));
    position = std::max(position, 1);
    if (position > node->Length())
        return count > 0 && length == 0 ? uint16_t(VedOk)
                                        : InsertChars(actor, paragraph, position, text, length);
    count = std::clamp(count, 0, node->Length() - position + 1);
    if (length > count)
        if (uint16_t code = CheckRoom(paragraph, 0, length - count))
            return code;
    BeginChange();
    try {
        PReplace(actor, paragraph, position, count, text, length);
    } catch (const std::bad_alloc&) {
        return VedErrMemory;
    }
    return VedOk;
}

// paraCount_ + 1 adds a paragraph after the last one. The two extra bytes are the paragraph's
// share of byteCount_. Any std::exception while making or linking the node becomes VedErrMemory.
uint16_t TParaList::NewParaBefore(TVedRingMember* actor, int32_t paragraph, const char* text,
                                  int length) {
    if (paragraph < 1 || paragraph > paraCount_ + 1)
        throw EInvalidLineOrPara();
    length = std::max(length, 0);
    if (uint16_t code = CheckRoom(paragraph, 1, int64_t(length) + 2))
        return code;
    if (length > std::min<int32_t>(paraLengthLimit_, MaxParaBytes))
        return VedErrParaLength;
    BeginChange();
    try {
        PLink(actor, NewNode(text, length), paragraph, utParaBefore, paragraph, true);
    } catch (const std::exception&) {
        return VedErrMemory;
    }
    return VedOk;
}

// The record is utParaAfter naming `paragraph`, so undoing it removes paragraph + 1.
uint16_t TParaList::NewParaAfter(TVedRingMember* actor, int32_t paragraph, const char* text,
                                 int length) {
    Require(Node(paragraph));
    length = std::max(length, 0);
    if (uint16_t code = CheckRoom(paragraph, 1, int64_t(length) + 2))
        return code;
    if (length > std::min<int32_t>(paraLengthLimit_, MaxParaBytes))
        return VedErrParaLength;
    BeginChange();
    try {
        PLink(actor, NewNode(text, length), paragraph + 1, utParaAfter, paragraph, true);
    } catch (const std::exception&) {
        return VedErrMemory;
    }
    return VedOk;
}

// No CheckRoom here, since deleting only lowers the counts.
uint16_t TParaList::DeletePara(TVedRingMember* actor, int32_t paragraph) {
    TParaNode* node = Require(Node(paragraph));
    if (paraCount_ == 1) // the text always keeps one paragraph
        return DeleteChars(actor, paragraph, 1, node->Length());
    BeginChange();
    PUnlink(actor, paragraph);
    return VedOk;
}

// Splits at `position`: the tail moves to a new paragraph after this one. The new paragraph can
// start with `indent` columns of tabs and spaces, and the blanks before the split can be trimmed.
// At position 1 it just adds an empty paragraph before. All steps form one undo group and report
// one InsertedBreak change.
uint16_t TParaList::SplitPara(TVedRingMember* actor, int32_t paragraph, int32_t position,
                              int32_t indent, int tabSize, bool trimBlanks) {
    TParaNode* node = Require(Node(paragraph));
    const int length = node->Length();
    position = std::clamp(position, 1, length + 1);
    std::string indentText;
    if (position > 1 && indent > 0) {
        if (indent > MaxParaBytes)
            return VedErrParaLength;
        // Example: indent 10 with tab size 4 gives two tabs and two spaces, four bytes in all; tab
        // size 0 gives ten spaces.
        if (tabSize > 0)
            indentText.assign(static_cast<size_t>(indent / tabSize), '\t');
        indentText.append(static_cast<size_t>(tabSize > 0 ? indent % tabSize : indent), ' ');
    }
    const int indentLength = static_cast<int>(indentText.size());
    const int tailLength = length - position + 1;
    // Checks the paragraph count and the indent bytes. The tail's bytes only move, but the tail
    // plus the indent must fit in one paragraph.
    if (uint16_t code = CheckRoom(paragraph, 1, indentLength + 2))
        return code;
    if (tailLength + indentLength > std::min<int32_t>(paraLengthLimit_, MaxParaBytes))
        return VedErrParaLength;
    BeginChange();
    try {
        CompoundScope scope(notify_, *undo_);
        if (position == 1) {
            PLink(actor, NewNode("", 0), paragraph, utParaBefore, paragraph, true);
        } else {
            // Cursor records bracket the split: this one holds the split point, and the last one
            // holds the cursor after the indent on the new paragraph. Undo and Redo report the
            // position of the last record they take from the group.
            RecordPosition(paragraph, position);
            // Example with trimming: "abc   def" split at 7 has 3 blanks before the split. "def"
            // goes to a new paragraph, and 6 bytes are deleted from position 4, leaving "abc".
            const int blanks = trimBlanks ? TrailingBlanks(node->Text(), position - 1) : 0;
            if (blanks == position - 1) {
                // Only blanks before the split: the paragraph moves down whole behind a new empty
                // one, so that an undo takes the empty one away and what marks it stays with it.
                PLink(actor, NewNode("", 0), paragraph, utParaBefore, paragraph, true);
                PDeleteChars(actor, paragraph + 1, 1, blanks);
            } else {
                const std::string tail = node->text_.substr(static_cast<size_t>(position - 1));
                PLink(actor, NewNode(tail.data(), tailLength), paragraph + 1, utParaAfter,
                      paragraph, true);
                if (tailLength + blanks > 0)
                    PDeleteChars(actor, paragraph, position - blanks, tailLength + blanks);
            }
            if (indentLength > 0)
                PInsertChars(actor, paragraph + 1, 1, indentText.data(), indentLength);
            RecordPosition(paragraph + 1, indentLength + 1);
        }
    } catch (const std::exception&) {
        return VedErrMemory;
    }
    // Sent after the scope has restored notify_. Listeners move positions at or after the split
    // onto the new paragraph, past the indent.
    Changed({TParaChangeKind::InsertedBreak, paragraph, position, 0, indentLength}, actor);
    return VedOk;
}

// Appends the next paragraph's text to this one at `position` and removes the next paragraph. The
// last paragraph has nothing to join.
uint16_t TParaList::JoinPara(TVedRingMember* actor, int32_t paragraph, int32_t position) {
    TParaNode* node = Require(Node(paragraph));
    if (paragraph == paraCount_)
        return VedOk;
    const int length = node->Length();
    // A position inside the text is moved to its end, and one further out leaves a gap of spaces.
    // Example: length 5 and position 9 give three spaces, and the next paragraph's text starts at
    // 9.
    position = std::max(position, length + 1); // joining never cuts text off
    BeginChange();
    if (position == 1) {
        // an empty paragraph: deleting it is the join
        {
            CompoundScope scope(notify_, *undo_);
            PUnlink(actor, paragraph);
        }
        Changed({TParaChangeKind::JoinedPara, paragraph, 1, 0, 0}, actor);
        return VedOk;
    }
    TParaNode* next = Node(paragraph + 1);
    const int64_t gap = int64_t(position) - 1 - length;
    // Any limit failure, not only the length limit, is reported as VedErrJoinTooLong.
    if (CheckRoom(paragraph, 0, next->Length() + gap) != VedOk)
        return VedErrJoinTooLong;
    try {
        std::string joined(static_cast<size_t>(gap), ' ');
        joined += next->text_;
        // The joined string is built before the scope opens, so a failed allocation there leaves
        // the text unchanged.
        CompoundScope scope(notify_, *undo_);
        if (!joined.empty())
            PInsertChars(actor, paragraph, length + 1, joined.data(),
                         static_cast<int>(joined.size()));
        PUnlink(actor, paragraph + 1);
        // This cursor record gives Undo and Redo the join point.
        RecordPosition(paragraph, position);
    } catch (const std::bad_alloc&) {
        return VedErrMemory;
    }
    Changed({TParaChangeKind::JoinedPara, paragraph, position, 0, 0}, actor);
    return VedOk;
}

// Deletes from (p1, x1) up to, but not including, (p2, x2), with the ends given in either order.
// Across paragraphs, all steps share one undo group.
uint16_t TParaList::DeleteRange(TVedRingMember* actor, int32_t p1, int32_t x1, int32_t p2,
                                int32_t x2) {
    Require(Node(p1));
    Require(Node(p2));
    if (p2 < p1 || (p1 == p2 && x2 < x1)) {
        std::swap(p1, p2);
        std::swap(x1, x2);
    }
    x1 = std::max(x1, 1);
    x2 = std::clamp(x2, 1, ParaLength(p2) + 1);
    if (p1 == p2)
        return x2 > x1 ? DeleteChars(actor, p1, x1, x2 - x1) : uint16_t(VedOk);
    BeginChange();
    const bool previous = undo_->BeginGroup();
    uint16_t code = VedOk;
    try {
        // From the start of p1 to the start of p2, whole paragraphs go. Each is unlinked at p1 as
        // the next one moves up, and p2 is untouched.
        if (x1 == 1 && x2 == 1) {
            for (int32_t k = p1; k < p2; ++k)
                PUnlink(actor, p1);
        } else {
            // Example, (2, 4) to (5, 3): paragraph 2 loses everything from 4 on, paragraphs 3 and
            // 4 go, and the old 5, now 3, loses its first 2 bytes. JoinPara then joins it onto 2
            // at 4. When x1 lies past the end of p1, nothing is cut and the join pads with spaces.
            const int length1 = ParaLength(p1);
            if (x1 <= length1)
                PDeleteChars(actor, p1, x1, length1 - x1 + 1);
            for (int32_t k = p1 + 1; k < p2; ++k)
                PUnlink(actor, p1 + 1);
            if (x2 > 1)
                PDeleteChars(actor, p1 + 1, 1, x2 - 1);
            // JoinPara's own BeginChange resets the changed range, so the range from the earlier
            // steps is saved and merged back.
            const int32_t first = changedFirst_, last = changedLast_;
            code = JoinPara(actor, p1, x1);
            MarkChanged(first, last);
        }
    } catch (const std::bad_alloc&) {
        code = VedErrMemory;
    }
    undo_->EndGroup(previous);
    return code;
}

// Inserts text that may hold line breaks. endParagraph and endPosition come back as the point just
// after the inserted text, or as far as it got when a step failed.
uint16_t TParaList::InsertText(TVedRingMember* actor, int32_t paragraph, int32_t position,
                               const char* text, int length, int32_t& endParagraph,
                               int32_t& endPosition) {
    Require(Node(paragraph));
    position = std::max(position, 1);
    endParagraph = paragraph;
    endPosition = position;
    if (length <= 0)
        return VedOk;
    if (!std::memchr(text, '\n', static_cast<size_t>(length)) &&
        !std::memchr(text, '\r', static_cast<size_t>(length))) {
        uint16_t code = InsertChars(actor, paragraph, position, text, length);
        if (code == VedOk)
            endPosition = position + length;
        return code;
    }
    int32_t startLine = 1, column;
    LineOfPos(paragraph, position, startLine, column);
    const bool previous = undo_->BeginGroup();
    uint16_t code = VedOk;
    int i = 0;
    while (i < length && code == VedOk) {
        // CR LF, a lone CR and a LF each end one line
        int end = i;
        while (end < length && !LineEndLength(text, length, end))
            ++end;
        const bool lineBreak = end < length;
        const int pieceLength = end - i;
        // A piece ending in a break at the start of a paragraph becomes a new paragraph before it,
        // leaving the current one whole and moving it down. Example: "ab" CR LF "cd" LF "ef" at
        // (3, 1) adds "ab" before 3 and "cd" before 4, then inserts "ef" at (5, 1), ending at (5,
        // 3).
        if (lineBreak && position == 1) {
            code = NewParaBefore(actor, paragraph, text + i, pieceLength);
            if (code == VedOk)
                ++paragraph;
        } else {
            if (pieceLength > 0) {
                code = InsertChars(actor, paragraph, position, text + i, pieceLength);
                if (code == VedOk)
                    position += pieceLength;
            }
            if (code == VedOk && lineBreak) {
                code = SplitPara(actor, paragraph, position, 0, 0, false);
                if (code == VedOk) {
                    ++paragraph;
                    position = 1;
                }
            }
        }
        i = lineBreak ? end + LineEndLength(text, length, end) : length;
    }
    undo_->EndGroup(previous);
    endParagraph = paragraph;
    endPosition = position;
    // The range set here replaces whatever the steps marked: it runs from the line above the start
    // to the end of the text.
    changedFirst_ = std::max(startLine - 1, 1);
    changedLast_ = INT32_MAX;
    return code;
}

// Adds a paragraph with no undo record, no change to modified_ and no actor, so the ring is told
// starting from the owner. It is linked in front of the current last paragraph, which stays last.
uint16_t TParaList::AppendPara(const char* text, int length) {
    length = std::max(length, 0);
    if (uint16_t code = CheckRoom(paraCount_, 1, int64_t(length) + 2))
        return code;
    if (length > std::min<int32_t>(paraLengthLimit_, MaxParaBytes))
        return VedErrParaLength;
    BeginChange();
    try {
        PLink(nullptr, NewNode(text, length), paraCount_, utParaBefore, 0, false);
    } catch (const std::exception&) {
        return VedErrMemory;
    }
    return VedOk;
}

// ---------------------------------------------------------------------------------------------
// Undo and redo

bool TParaList::ReplayInsert(TVedRingMember* actor, int32_t p, int32_t position,
                             const std::string& text) {
    // Each replay step first checks that the record still fits the text, and returns false instead
    // of applying it when it does not.
    const TParaNode* node = Node(p);
    if (!node || position < 1 || position > node->Length() + 1)
        return false;
    PInsertChars(actor, p, position, text.data(), static_cast<int>(text.size()));
    return true;
}

bool TParaList::ReplayDelete(TVedRingMember* actor, int32_t p, int32_t position, int count) {
    const TParaNode* node = Node(p);
    if (!node || position < 1 || position - 1 + count > node->Length())
        return false;
    PDeleteChars(actor, p, position, count);
    return true;
}

bool TParaList::ReplayReplace(TVedRingMember* actor, int32_t p, int32_t position,
                              const std::string& removed, const std::string& inserted) {
    const TParaNode* node = Node(p);
    if (!node || position < 1 || position - 1 + static_cast<int>(removed.size()) > node->Length())
        return false;
    PReplace(actor, p, position, static_cast<int>(removed.size()), inserted.data(),
             static_cast<int>(inserted.size()));
    return true;
}

bool TParaList::ReplayLink(TVedRingMember* actor, uint32_t id, int32_t number, TUndoType type,
                           int32_t recordPara) {
    // The node must still exist and be out of the text. PLink adds no record here, so modified_ is
    // set separately.
    TParaNode* node = NodeById(id);
    if (!node || node->linked_ || number < 1 || number > paraCount_ + 1)
        return false;
    PLink(actor, node, number, type, recordPara, false);
    modified_ = true;
    return true;
}

// Unlinks only when the paragraph at `number` is the recorded node and another paragraph remains.
bool TParaList::ReplayUnlink(TVedRingMember* actor, uint32_t id, int32_t number) {
    const TParaNode* node = NodeById(id);
    if (!node || paraCount_ < 2 || Node(number) != node)
        return false;
    PUnlink(actor, number);
    return true;
}

// Applies a record's inverse. Inserted text is deleted, added paragraphs are unlinked, deleted
// text is reinserted, a deleted paragraph's node is linked back at its number, and a replace is
// swapped back. Position records change nothing.
bool TParaList::ApplyUndo(TVedRingMember* actor, const TUndoRecord& r) {
    const int32_t p = r.paragraph;
    switch (r.type) {
    case utPosition:
        return true;
    case utInsertChars:
        return ReplayDelete(actor, p, r.position, static_cast<int>(r.data.size()));
    case utParaBefore:
    case utParaAfter:
        // A utParaAfter record added the paragraph after the recorded one.
        return ReplayUnlink(actor, r.node, r.type == utParaBefore ? p : p + 1);
    case utDeleteChars:
        return ReplayInsert(actor, p, r.position, r.data);
    case utDeletePara:
        return ReplayLink(actor, r.node, p, utParaBefore, p);
    case utReplace:
        return ReplayReplace(actor, p, r.position, r.newText, r.oldText);
    }
    return false;
}

// Applies a record again and reports where the cursor goes. It lands after reinserted or replacing
// text, and at the start of the paragraph after the recorded one for added paragraphs. For a
// deleted paragraph it goes to the start of the paragraph now at that number, or of the last one.
bool TParaList::ApplyRedo(TVedRingMember* actor, const TUndoRecord& r, int32_t& paragraph,
                          int32_t& position) {
    const int32_t p = r.paragraph;
    paragraph = p;
    position = r.position;
    switch (r.type) {
    case utPosition:
        return true;
    case utInsertChars:
        if (!ReplayInsert(actor, p, r.position, r.data))
            return false;
        position = r.position + static_cast<int32_t>(r.data.size());
        return true;
    case utParaBefore:
    case utParaAfter:
        if (!ReplayLink(actor, r.node, r.type == utParaBefore ? p : p + 1, r.type, p))
            return false;
        paragraph = p + 1;
        position = 1;
        return true;
    case utDeleteChars:
        return ReplayDelete(actor, p, r.position, static_cast<int>(r.data.size()));
    case utDeletePara:
        if (!ReplayUnlink(actor, r.node, p))
            return false;
        paragraph = std::min(p, paraCount_);
        position = 1;
        return true;
    case utReplace:
        if (!ReplayReplace(actor, p, r.position, r.oldText, r.newText))
            return false;
        position = r.position + static_cast<int32_t>(r.newText.size());
        return true;
    }
    return false;
}

// Takes records while the next one belongs to the same group as the first, stopping early when a
// step fails. undoing_ is set for the whole run and cleared on a throw too, and the cursor is
// clamped into the text at the end. Returns false only when there was nothing to take.
template <class Step>
bool TParaList::Replay(bool redo, int32_t& paragraph, int32_t& position, Step step) {
    const auto peek = [this, redo](uint8_t& group) {
        return redo ? undo_->PeekRedoGroup(group) : undo_->PeekUndoGroup(group);
    };
    uint8_t group, next;
    if (!peek(group))
        return false;
    BeginChange();
    undoing_ = true;
    TUndoRecord record;
    try {
        while (peek(next) && next == group)
            if (!step(record))
                break;
    } catch (...) {
        undoing_ = false;
        throw;
    }
    undoing_ = false;
    paragraph = std::clamp(paragraph, 1, paraCount_);
    position = std::max(position, 1);
    return true;
}

bool TParaList::Undo(TVedRingMember* actor, int32_t& paragraph, int32_t& position) {
    // The modified flag comes from the last record taken, which is the flag stored before that
    // record's step. When no record is taken, the current flag stays.
    bool modified = modified_;
    const bool undone = Replay(false, paragraph, position, [&](TUndoRecord& record) {
        if (!undo_->TakeUndo(record))
            return false;
        ApplyUndo(actor, record);
        paragraph = record.paragraph;
        position = record.position;
        modified = record.modified;
        return true;
    });
    if (undone)
        modified_ = modified;
    return undone;
}

bool TParaList::Redo(TVedRingMember* actor, int32_t& paragraph, int32_t& position) {
    return Replay(true, paragraph, position, [&](TUndoRecord& record) {
        // TakeRedo is handed modified_, and the replayed primitive steps set modified_ again as
        // they change the text.
        if (!undo_->TakeRedo(record, modified_))
            return false;
        ApplyRedo(actor, record, paragraph, position);
        return true;
    });
}

} // namespace ved
