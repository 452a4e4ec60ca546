// Find and replace of the editor control.
#include "editor/widgets/vededit.h"

#include "editor/vedexcept.h"
#include "editor/vedutil.h"
#include "platform/qt/dialogs.h"

#include <algorithm>
#include <vector>

namespace ved {

// Search is Replace with both replace bits cleared, so no count is produced and the result is 0
// only when a match was found and selected; it is -1 for no match or an error code otherwise.
bool TVedCustomEditor::Search(const std::string& findText, int options) {
    return Replace(findText, std::string(), options & ~(soReplaceOnce | soReplaceAll)) == 0;
}

int TVedCustomEditor::Replace(const std::string& findText, const std::string& replaceText,
                              int options) {
    // Pattern and replacement are cut to their first 255 bytes before any check, so a longer text
    // is searched and inserted in that cut form.
    const std::string find = findText.substr(0, 255);
    const std::string with = replaceText.substr(0, 255);
    // an empty pattern matches nowhere; an empty replacement removes the matches
    if (find.empty())
        return -1;
    // a read-only text is searched, never changed
    if (GetReadOnly())
        options &= ~(soReplaceOnce | soReplaceAll);
    // Because the read-only mask ran first, replacing is false for a read-only text even when the
    // caller asked for a replacement.
    const bool replacing = options & (soReplaceOnce | soReplaceAll);
    const bool all = options & soReplaceAll;
    const bool backwards = options & soBackwards;
    const bool matchCase = options & soMatchCase;
    const bool wholeWords = options & soWholeWords;
    const bool inSelection = options & soInSelection;
    const int n = static_cast<int>(find.size());
    const int rn = static_cast<int>(with.size());
    platform::WaitCursor wait;

    // Compares a whole string with the uncut-case pattern byte by byte, folding both sides through
    // UpperAnsi unless matchCase is set; only the current selection is tested this way.
    auto sameText = [&](const std::string& a) {
        if (a.size() != find.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (matchCase ? a[i] != find[i] : UpperAnsi(a[i]) != UpperAnsi(find[i]))
                return false;
        return true;
    };
    // all replacements are one undo step
    struct UndoGroup {
        TParaList* list;
        bool previous;
        // End clears list, so the explicit call after the search and the destructor on an early
        // error return close the group only once; only replace-all opens one, and BeginGroup's
        // result goes back to EndGroup.
        void End() {
            if (list)
                list->EndGroup(previous);
            list = nullptr;
        }
        ~UndoGroup() { End(); }
    } group{all ? &List() : nullptr, all ? List().BeginGroup() : false};
    int count = 0;
    // a selected match that has no room stays; replacing all comes to it and counts it
    bool keptSelectedMatch = false;
    // A selection inside one paragraph that equals the pattern is replaced first. In replace-all
    // mode, a selected match without room is left in place for the main loop, which meets it again
    // and counts it as skipped. For a single replacement without room, the error is reported and
    // returned.
    if (replacing && HasSelection() && selStartPara_ == selEndPara_ && sameText(SelectedText())) {
        // Room is checked only when the text grows: for find "ab" (2) and with "abcd" (4),
        // CheckRoom asks for 2 more bytes in selStartPara_. An equal or shorter replacement skips
        // the check.
        uint16_t code = rn > n ? List().CheckRoom(selStartPara_, 0, rn - n) : uint16_t(VedOk);
        if (code == VedErrParaLength && all) {
            keptSelectedMatch = true;
        } else {
            if (code == VedOk)
                code = InsertText(with);
            if (code != VedOk) {
                DoOnError(code);
                return code;
            }
            count = 1;
        }
    }

    // scope and start point
    int32_t scopeStartPara = 1, scopeStartPos = 1;
    // The default scope is the whole text, from paragraph 1 position 1 to one past the last byte
    // of the last paragraph; positions are 1-based.
    int32_t scopeEndPara = GetParaCount(), scopeEndPos = List().ParaLength(GetParaCount()) + 1;
    if (inSelection) {
        scopeStartPara = selStartPara_, scopeStartPos = selStartPos_;
        scopeEndPara = selEndPara_, scopeEndPos = selEndPos_;
    }
    // Taken before anything changes, so that after replacing within the selection the scope can be
    // reselected with the caret on the same side as before.
    const bool anchorFirst = !PosBefore(caretPara_, caretPos_, anchorPara_, anchorPos_);
    int32_t startPara, startPos;
    // A kept selected match becomes the start, so the loop meets it first: from its start going
    // forward, or from its end going backwards.
    if (inSelection || (options & soFromScope)) {
        startPara = backwards ? scopeEndPara : scopeStartPara;
        startPos = backwards ? scopeEndPos : scopeStartPos;
    } else if (keptSelectedMatch) {
        startPara = selStartPara_;
        startPos = backwards ? selEndPos_ : selStartPos_;
    } else {
        startPara = caretPara_;
        startPos = caretPos_;
    }

    // When case is ignored, the pattern is folded to upper case, and the skip table is built from
    // this folded pattern.
    const std::string pattern = [&] {
        std::string p = find;
        if (!matchCase)
            for (char& c : p)
                c = UpperAnsi(c);
        return p;
    }();
    const TSkipTable table = MakeSkipTable(pattern.data(), n);

    // every valid match in [from, to) of a paragraph, front to back
    auto matches = [&](int32_t para, int from, int to) {
        std::vector<int> found;
        int length;
        const char* text = List().ParaText(para, length);
        to = std::min(to, length);
        while (from < to) {
            const int off = SearchText(text + from, to - from, pattern.data(), table, matchCase);
            if (off < 0)
                break;
            const int m = from + off;
            const bool whole = !wholeWords || ((m == 0 || IsDelimiter(text[m - 1])) &&
                                               (m + n == length || IsDelimiter(text[m + n])));
            if (whole) {
                found.push_back(m);
                from = m + n;
            } else {
                from = m + 1;
            }
        }
        return found;
    };
    // The match becomes the selection, with 1-based positions. For m=4 and n=3, going forward puts
    // the anchor at 5 and the caret at 8; going backwards swaps them, so the caret stays at the
    // match start.
    auto selectMatch = [&](int32_t para, int m) {
        if (backwards) {
            MoveCaret(para, m + n + 1, false);
            MoveCaret(para, m + 1, true);
        } else {
            MoveCaret(para, m + 1, false);
            MoveCaret(para, m + n + 1, true);
        }
    };

    bool found = false;
    // Replacing all leaves a match whose replacement would make its line longer than the limit.
    // Nothing in the paragraph changes after that, and each later match there would grow it as
    // much, so they all stay.
    int undone = 0;
    uint16_t error = VedOk;
    if (!backwards) {
        for (int32_t p = startPara; p <= scopeEndPara && !found && error == VedOk; ++p) {
            // The start paragraph begins at the start position, and the scope's first paragraph
            // never begins before the scope start.
            int from = p == startPara ? startPos - 1 : 0;
            if (p == scopeStartPara)
                from = std::max(from, scopeStartPos - 1);
            if (!all) {
                const int to = p == scopeEndPara ? scopeEndPos - 1 : List().ParaLength(p);
                const std::vector<int> list = matches(p, from, to);
                if (!list.empty()) {
                    selectMatch(p, list.front());
                    found = true;
                }
                continue;
            }
            // The paragraph is scanned again after each replacement because its text changed.
            // Resuming at m + rn skips the inserted text, so replacing "a" by "aa" does not loop.
            // In the scope's last paragraph, scopeEndPos moves by rn - n to stay on the same
            // character.
            while (error == VedOk) {
                const int to = p == scopeEndPara ? scopeEndPos - 1 : List().ParaLength(p);
                const std::vector<int> list = matches(p, from, to);
                if (list.empty())
                    break;
                const int m = list.front();
                error = List().ReplaceChars(this, p, m + 1, n, with.data(), rn);
                // Too long: this match and every later one found in the paragraph count as
                // skipped, and the search goes on with the next paragraph.
                if (error == VedErrParaLength) {
                    undone += static_cast<int>(list.size());
                    error = VedOk;
                    break;
                }
                if (error != VedOk)
                    break;
                ++count;
                if (p == scopeEndPara)
                    scopeEndPos += rn - n;
                from = m + rn;
            }
        }
    } else {
        // Going backwards, each paragraph is searched from the scope start up to the start point,
        // and the last match wins. Replacing all works from the back so that the earlier offsets
        // in the list stay valid.
        for (int32_t p = startPara; p >= scopeStartPara && !found && error == VedOk; --p) {
            const int from = p == scopeStartPara ? scopeStartPos - 1 : 0;
            int to = p == startPara ? startPos - 1 : List().ParaLength(p);
            if (p == scopeEndPara)
                to = std::min(to, scopeEndPos - 1);
            const std::vector<int> list = matches(p, from, to);
            if (list.empty())
                continue;
            if (!all) {
                selectMatch(p, list.back());
                found = true;
                break;
            }
            for (auto it = list.rbegin(); it != list.rend() && error == VedOk; ++it) {
                error = List().ReplaceChars(this, p, *it + 1, n, with.data(), rn);
                if (error == VedErrParaLength) {
                    // Counts the current match and all the matches before it in the paragraph,
                    // which are still to come.
                    undone += static_cast<int>(list.rend() - it);
                    error = VedOk;
                    break;
                }
                if (error == VedOk) {
                    ++count;
                    if (p == scopeEndPara)
                        scopeEndPos += rn - n;
                }
            }
        }
    }

    group.End();
    // Within a selection, the scope is selected again with its shifted end. Otherwise the caret is
    // set on its own place without extending.
    if (all && count > 0) {
        if (inSelection) {
            if (anchorFirst) {
                MoveCaret(scopeStartPara, scopeStartPos, false);
                MoveCaret(scopeEndPara, scopeEndPos, true);
            } else {
                MoveCaret(scopeEndPara, scopeEndPos, false);
                MoveCaret(scopeStartPara, scopeStartPos, true);
            }
        } else {
            MoveCaret(caretPara_, caretPos_, false);
        }
        InvalidateAll();
    }
    // Replacements made before a failing one stay, grouped as one undo step.
    if (error != VedOk) {
        DoOnError(error);
        return error;
    }
    if (undone > 0) {
        const int limit = std::min<int>(ParaLengthLimit(), TParaList::MaxParaBytes);
        platform::MessageBox(
            platform::BoxKind::Warning,
            (undone == 1 ? QStringLiteral("%1 Ersetzung wurde nicht ausgef\u00FChrt, da die "
                                          "Zeile sonst l\u00E4nger als %2 Zeichen w\u00FCrde.")
                         : QStringLiteral("%1 Ersetzungen wurden nicht ausgef\u00FChrt, da die "
                                          "Zeile sonst l\u00E4nger als %2 Zeichen w\u00FCrde."))
                .arg(undone)
                .arg(limit),
            static_cast<platform::Buttons>(platform::Button::Ok));
    }
    if (count != 0)
        return count;
    // A replace-all whose every match was skipped still returns 0, as if found, rather than -1.
    return found || undone > 0 ? 0 : -1;
}

} // namespace ved
