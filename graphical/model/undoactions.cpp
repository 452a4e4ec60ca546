/*
 * Implements the undo actions of the block model: each one records enough state to reverse one
 * edit of a cell, a block, a group of blocks, a wire or a conversion table. Some keep that state
 * in plain fields, others in text lines written by the objects' own SaveToLines and read back by
 * the same readers the project file uses. Undoing goes through UndoAction, which calls
 * CreateRedoAction with the inverse type, and that type's SaveRedoData fills the inverse from the
 * model as it stands. Undo and redo therefore come in pairs, such as insert and delete, or two
 * moves or renames of the same kind. Views learn of a change through NotifyViews, often with a
 * TModelChange holding the old and new extents.
 */
#include "graphical/model/undoactions.h"

#include <algorithm>
#include <climits>

#include "framework/utils.h"
#include "graphical/model/blocklist.h"
#include "graphical/model/quendalmodel.h"
#include "platform/qt/ansi.h"

namespace {

// Every model handed to these actions is cast to TQuendalModel without a check, so the cast is
// only valid for that type.
TQuendalModel* Project(TModel* model) {
    return static_cast<TQuendalModel*>(model);
}

// Unchecked downcast of the redo action. It only holds because each SaveRedoData casts to the same
// type its UndoAction passes to CreateRedoAction, for example TInsertCellUndoAction with
// TDeleteCellUndoAction.
template <class T> T* As(TUndoAction* action) {
    return static_cast<T*>(action);
}

// Grows a rectangle by half a grid step plus one on every side. With a GridSize of 8 the margin is
// 5, so {10,10,70,50} becomes {5,5,75,55}. An empty rectangle is returned unchanged, so a move
// that touched nothing reports no area.
TRect Widened(TRect r) {
    if (r.IsEmpty())
        return r;
    const int margin = GridSize / 2 + 1;
    return {r.Left - margin, r.Top - margin, r.Right + margin, r.Bottom + margin};
}

} // namespace

// Reads every block section from the first line on into blocks. SaveRedoData passes a null engine
// because it only needs the IDs.
bool ReadBlocksText(const TLines& lines, EngineHandle engine,
                    std::vector<std::unique_ptr<TBlock>>& blocks) {
    return ReadBlockSections(lines, 0, engine, blocks);
}

// ---- cells

void TMultipleBlockUndoAction::AddBlockLines(const TBlock& block) {
    // Frames the block in the start and end markers, followed by a blank line, that ReadBlocksText
    // expects, so Lines can hold several blocks in a row.
    Lines.push_back("#BLOCK_START");
    block.SaveToLines(Lines);
    Lines.push_back("#BLOCK_END");
    Lines.push_back("");
}

// Keeps the cell's number and its name as they are now; undoing renames the cell back to this
// name.
void TRenameCellUndoAction::SetUndoData(const TBlockList& cell) {
    CellNumber = cell.CellNumber;
    Name = cell.Name;
}

// The redo gets the name the cell has before this undo renames it. If the cell is gone,
// SetUndoData is not called on the redo.
void TRenameCellUndoAction::SaveRedoData(TUndoAction* redo, TModel* model) {
    if (const TBlockList* cell = Project(model)->FindCell(CellNumber))
        As<TRenameCellUndoAction>(redo)->SetUndoData(*cell);
}

bool TRenameCellUndoAction::UndoAction(TModel* model, bool isRedo) {
    CreateRedoAction<TRenameCellUndoAction>(model, isRedo);
    return Project(model)->RenameCell(CellNumber, Name);
}

// The inverse of undoing an insert is a delete, which must save the cell's text while the cell
// still exists.
void TInsertCellUndoAction::SaveRedoData(TUndoAction* redo, TModel* model) {
    As<TDeleteCellUndoAction>(redo)->SetUndoData(Project(model), CellNumber);
}

bool TInsertCellUndoAction::UndoAction(TModel* model, bool isRedo) {
    CreateRedoAction<TDeleteCellUndoAction>(model, isRedo);
    return Project(model)->DeleteCell(CellNumber);
}

// Stores the cell's list index as well as its number, so undo can put the cell back at the same
// place. When no cell sits at that index, an error is shown, false is returned and Lines keeps
// what it held.
bool TDeleteCellUndoAction::SetUndoData(TQuendalModel* model, int cellNumber) {
    CellNumber = uint16_t(cellNumber);
    Position = model->IndexOfCell(cellNumber);
    const TBlockList* cell = model->GetCell(Position);
    if (!cell) {
        ShowError(QStringLiteral(
            "Interner Fehler in TDeleteCellUndoAction.SetUndoData: Zelle nicht gefunden!"));
        return false;
    }
    Lines.clear();
    cell->SaveToLines(true, Lines);
    return true;
}

void TDeleteCellUndoAction::SaveRedoData(TUndoAction* redo, TModel*) {
    As<TInsertCellUndoAction>(redo)->SetUndoData(CellNumber);
}

bool TDeleteCellUndoAction::UndoAction(TModel* model, bool isRedo) {
    TReadBackScope readBack;
    TQuendalModel* project = Project(model);
    // A cell that has taken the number meanwhile keeps it; this one comes back under another.
    int number = CellNumber;
    // Example: cell 3 was deleted and a new cell 3 was made since. FindCell(3) succeeds,
    // NextFreeCellNumber changes number to a free one, and the restored cell gets that number. If
    // no free number is found, nothing is read.
    if (project->FindCell(number) && !project->NextFreeCellNumber(number))
        return false;
    std::string renamed;
    // Reads the saved text back at the old position under number; renamed is filled when the
    // cell's name had to change too.
    const bool ok = project->ReadCellAt(Position, CellNumber, number, Lines, &renamed);
    // Success here is judged by whether the cell now exists; ok from ReadCellAt is returned
    // separately at the end.
    if (!project->FindCell(number))
        return false;
    if (number != CellNumber || !renamed.empty())
        ShowWarning(TQuendalModel::CellMovedText(CellNumber, number, renamed));
    // The redo removes the cell that came back.
    CellNumber = uint16_t(number);
    project->NotifyViews(nmCellInserted, CellNumber);
    // Called only after CellNumber is updated, so the inverse insert records the number the cell
    // really has now.
    CreateRedoAction<TInsertCellUndoAction>(model, isRedo);
    return ok;
}

// Records where the cell stands now. Undoing moves it from wherever it is at that time back to
// this index.
void TMoveCellUndoAction::SetUndoData(TQuendalModel* model, int cellNumber) {
    CellNumber = uint16_t(cellNumber);
    Position = model->IndexOfCell(cellNumber);
}

void TMoveCellUndoAction::SaveRedoData(TUndoAction* redo, TModel* model) {
    // The inverse records the cell's position before this undo moves it back.
    As<TMoveCellUndoAction>(redo)->SetUndoData(Project(model), CellNumber);
}

bool TMoveCellUndoAction::UndoAction(TModel* model, bool isRedo) {
    CreateRedoAction<TMoveCellUndoAction>(model, isRedo);
    TQuendalModel* project = Project(model);
    return project->MoveCell(project->IndexOfCell(CellNumber), Position);
}

// ---- single blocks

void TEditBlockUndoAction::SetUndoData(int32_t blockId, int kind, int flag,
                                       const std::string& data) {
    BlockID = blockId;
    DataKind = uint8_t(kind);
    Flag = uint8_t(flag);
    Data = data;
}

// The redo gets the block's current data of the same kind and the same Flag. A missing block gives
// it empty data.
void TEditBlockUndoAction::SaveRedoData(TUndoAction* redo, TModel* model) {
    std::string data;
    if (const TBlock* block = Project(model)->FindBlock(BlockID))
        block->GetData(DataKind, data);
    As<TEditBlockUndoAction>(redo)->SetUndoData(BlockID, DataKind, Flag, data);
}

bool TEditBlockUndoAction::UndoAction(TModel* model, bool isRedo) {
    TReadBackScope readBack;
    CreateRedoAction<TEditBlockUndoAction>(model, isRedo);
    TQuendalModel* project = Project(model);
    TBlock* block = project->FindBlock(BlockID);
    if (!block)
        return false;
    TModelChange change;
    // The cell number is the high 16 bits of the block ID, so 0x00030007 belongs to cell 3.
    change.CellNumber = uint16_t(uint32_t(BlockID) >> 16);
    change.BlockHandle = BlockID;
    change.Flag = Flag;
    // Extents taken before and after SetData let the views repaint both the old and the new area.
    change.OldRect = block->GetExtent();
    const bool ok = block->SetData(DataKind, Data);
    change.NewRect = block->GetExtent();
    // The project is marked changed even when SetData reports failure.
    project->SetChanged();
    project->NotifyViews(nmBlockEdited, NotifyData(&change));
    return ok;
}

void TInsertBlockUndoAction::SaveRedoData(TUndoAction* redo, TModel* model) {
    // The inverse delete saves the block's text while the block still exists.
    As<TDeleteBlockUndoAction>(redo)->SetUndoData(Project(model), BlockID);
}

bool TInsertBlockUndoAction::UndoAction(TModel* model, bool isRedo) {
    CreateRedoAction<TDeleteBlockUndoAction>(model, isRedo);
    return Project(model)->RemoveBlock(BlockID);
}

// When the block is not found, Lines stays empty, and undoing this action then fails without
// changing anything.
void TDeleteBlockUndoAction::SetUndoData(TQuendalModel* model, int32_t blockId) {
    BlockID = blockId;
    Lines.clear();
    if (const TBlock* block = model->FindBlock(blockId))
        block->SaveToLines(Lines);
}

void TDeleteBlockUndoAction::SaveRedoData(TUndoAction* redo, TModel*) {
    As<TInsertBlockUndoAction>(redo)->SetUndoData(BlockID);
}

bool TDeleteBlockUndoAction::UndoAction(TModel* model, bool isRedo) {
    TReadBackScope readBack;
    CreateRedoAction<TInsertBlockUndoAction>(model, isRedo);
    TQuendalModel* project = Project(model);
    TBlockList* cell = project->FindCell(int(uint32_t(BlockID) >> 16));
    if (!cell || Lines.empty())
        return false;
    TRect extent;
    if (!cell->InsertBlockFromLines(Lines, extent))
        return false;
    // The parameter and the wires reach the engine with the connect pass.
    cell->PushToEngine();
    project->SetChanged();
    TModelChange change;
    change.CellNumber = cell->CellNumber;
    change.BlockHandle = BlockID;
    change.NewRect = cell->GetBlockExtent(BlockID);
    project->NotifyViews(nmBlocksInserted, NotifyData(&change));
    return true;
}

// ---- groups of blocks

void TInsertBlocksUndoAction::SetUndoData(int32_t blockId) {
    // Builds a comma-separated list such as "65537, 65538"; each call adds one ID.
    if (!IDs.empty())
        IDs += ", ";
    IDs += std::to_string(blockId);
}

// Turns the ID list back into blocks of the cell. It fails whole, with an error, on the first
// token that is not a number or whose block is missing; blocks may then hold the ones found before
// it.
bool TInsertBlocksUndoAction::FindBlocksToDelete(std::vector<TBlock*>& blocks,
                                                 TQuendalModel* model) const {
    blocks.clear();
    const TBlockList* cell = model->FindCell(CellNumber);
    if (!cell)
        return false;
    TTokenString tokens;
    tokens.SetText(IDs);
    tokens.SetSeparator(',');
    std::string token;
    while (tokens.NextToken(token)) {
        // Drops the space that the ", " separator leaves in front of every ID but the first.
        token.erase(0, token.find_first_not_of(' '));
        int id = 0;
        if (!ParseInt(token, id)) {
            ShowError(QStringLiteral(
                "Fehler in TInsertBlocksUndoAction.FindBlocksToDelete: Auswertung ID!"));
            return false;
        }
        TBlock* block = cell->FindBlock(id);
        // The block found must carry exactly this ID.
        if (!block || block->ID != id) {
            ShowError(QStringLiteral(
                "Fehler in TInsertBlocksUndoAction.FindBlocksToDelete: Block nicht gefunden!"));
            return false;
        }
        blocks.push_back(block);
    }
    return true;
}

void TInsertBlocksUndoAction::SaveRedoData(TUndoAction* redo, TModel* model) {
    // The inverse saves the blocks' text while they still exist. When any ID cannot be resolved,
    // the inverse gets nothing.
    const TBlockList* cell = Project(model)->FindCell(CellNumber);
    if (!cell) {
        ShowError(QStringLiteral("Fehler in TInsertBlocksUndoAction.SaveRedoData: Zelle nicht "
                                 "gefunden!"));
        return;
    }
    std::vector<TBlock*> blocks;
    if (FindBlocksToDelete(blocks, Project(model)))
        As<TDeleteBlocksUndoAction>(redo)->SetUndoData(*cell, blocks);
}

bool TInsertBlocksUndoAction::UndoAction(TModel* model, bool isRedo) {
    TQuendalModel* project = Project(model);
    TBlockList* cell = project->FindCell(CellNumber);
    if (!cell) {
        ShowError(QStringLiteral("Fehler in TInsertBlocksUndoAction.UndoAction: Zelle nicht "
                                 "gefunden!"));
        return false;
    }
    std::vector<TBlock*> blocks;
    // Checked first: an inverse of a half-found group would restore blocks never removed.
    if (!FindBlocksToDelete(blocks, project))
        return false;
    CreateRedoAction<TDeleteBlocksUndoAction>(model, isRedo);
    return project->DeleteBlocks(cell, blocks);
}

// Saves the deleted blocks first, in the given order, each with its index in the cell, so
// Positions[i] belongs to the i-th saved block. After them, each other block with an input from
// one of them is saved without a position, so undo can restore those inputs too.
void TDeleteBlocksUndoAction::SetUndoData(const TBlockList& cell,
                                          const std::vector<TBlock*>& blocks) {
    CellNumber = cell.CellNumber;
    Lines.clear();
    Positions.clear();
    for (const TBlock* block : blocks) {
        AddBlockLines(*block);
        Positions.push_back(cell.IndexOf(block));
    }
    for (int i = 0; i < cell.Count(); ++i) {
        const TBlock* block = cell.Get(i);
        if (std::find(blocks.begin(), blocks.end(), block) == blocks.end() &&
            block->HasInputFrom(blocks))
            AddBlockLines(*block);
    }
}

// Only saved blocks that are not in the cell become IDs of the inverse insert. Undoing that insert
// then deletes the restored blocks but leaves the wired neighbours, which this undo only replaced.
// With no cell, every saved block counts.
void TDeleteBlocksUndoAction::SaveRedoData(TUndoAction* redo, TModel* model) {
    auto* inverse = As<TInsertBlocksUndoAction>(redo);
    inverse->CellNumber = CellNumber;
    const TBlockList* cell = Project(model)->FindCell(CellNumber);
    std::vector<std::unique_ptr<TBlock>> blocks;
    ReadBlocksText(Lines, nullptr, blocks);
    for (const auto& block : blocks) {
        if (!cell || !cell->FindBlock(block->ID))
            inverse->SetUndoData(block->ID);
    }
}

bool TDeleteBlocksUndoAction::UndoAction(TModel* model, bool isRedo) {
    TReadBackScope readBack;
    // Set up before the blocks return, while only the wired neighbours are still in the cell.
    CreateRedoAction<TInsertBlocksUndoAction>(model, isRedo);
    TQuendalModel* project = Project(model);
    // Marked changed before the cell check, so a failed undo still leaves the project changed.
    project->SetChanged();
    TBlockList* cell = project->FindCell(CellNumber);
    if (!cell) {
        ShowError(QStringLiteral("Fehler in TDeleteBlocksUndoAction.UndoAction: Zelle nicht "
                                 "gefunden!"));
        return false;
    }
    std::vector<std::unique_ptr<TBlock>> blocks;
    if (!ReadBlocksText(Lines, cell->Engine, blocks))
        return false;
    TModelChange change;
    change.CellNumber = CellNumber;
    // Saved blocks that still exist in the cell, the wired neighbours, replace their old versions
    // and are moved out of blocks; what is left in blocks is to be inserted. OldRect covers the
    // replaced blocks, NewRect all saved ones.
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
        (*it)->SetCellNumber(CellNumber);
        change.NewRect = UnionRects(change.NewRect, (*it)->GetExtent());
        if (TBlock* old = cell->FindBlock((*it)->ID)) {
            change.OldRect = UnionRects(change.OldRect, old->GetExtent());
            cell->ReplaceBlock(old, std::move(*it));
        }
    }
    // The cell is rebuilt with the restored blocks back at their places.
    std::vector<std::unique_ptr<TBlock>> ordered;
    for (int i = 0; i < cell->Count(); ++i) {
        const TBlock* present = cell->Get(i);
        // Copies are made because the cell still owns its blocks until Assign below.
        ordered.push_back(present->CreateSame(present->ID, cell->Engine));
        ordered.back()->Assign(*present);
    }
    // Blocks past the end of Positions, saved without a position, get INT32_MAX and so go to the
    // end.
    std::vector<std::pair<int, size_t>> places;
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i])
            places.emplace_back(i < Positions.size() ? Positions[i] : INT32_MAX, i);
    }
    // Inserting in rising position order puts each block at its old index. From [A,B,C,D] with B
    // and D deleted, [A,C] gets B at 1, giving [A,B,C], then D at 3, giving [A,B,C,D].
    std::sort(places.begin(), places.end());
    for (const auto& [position, i] : places) {
        // Positions below zero or past the end are clamped into the list.
        const size_t at = std::min(size_t(std::max(position, 0)), ordered.size());
        ordered.insert(ordered.begin() + ptrdiff_t(at), std::move(blocks[i]));
    }
    TBlockList scratch(CellNumber, cell->Engine);
    for (auto& block : ordered)
        scratch.Add(std::move(block));
    const bool ok = cell->Assign(scratch);
    project->NotifyViews(nmBlocksInserted, NotifyData(&change));
    return ok;
}

// Saves the base lines of every block that is moved or has an input from a moved block, each after
// an "ID=" line, in the cell's order.
void TMoveBlocksUndoAction::SetUndoData(const TBlockList& cell,
                                        const std::vector<TBlock*>& blocks) {
    CellNumber = cell.CellNumber;
    Lines.clear();
    for (int i = 0; i < cell.Count(); ++i) {
        const TBlock* block = cell.Get(i);
        if (std::find(blocks.begin(), blocks.end(), block) != blocks.end() ||
            block->HasInputFrom(blocks)) {
            Lines.push_back("ID=" + std::to_string(block->ID));
            block->SaveBaseLines(Lines);
        }
    }
}

void TMoveBlocksUndoAction::SaveRedoData(TUndoAction* redo, TModel* model) {
    // The inverse saves the present base lines of the same blocks in the same order. A missing
    // block stops this with an error, leaving the inverse with only the blocks before it.
    auto* inverse = As<TMoveBlocksUndoAction>(redo);
    inverse->CellNumber = CellNumber;
    const TBlockList* cell = Project(model)->FindCell(CellNumber);
    for (const std::string& line : Lines) {
        int id = 0;
        if (!line.starts_with("ID=") || !ParseInt(line.substr(3), id))
            continue;
        const TBlock* block = cell ? cell->FindBlock(id) : nullptr;
        if (!block) {
            ShowError(QStringLiteral("Fehler in TMoveBlocksUndoAction.SaveRedoData: Block nicht "
                                     "gefunden!"));
            return;
        }
        inverse->Lines.push_back(line);
        block->SaveBaseLines(inverse->Lines);
    }
}

bool TMoveBlocksUndoAction::UndoAction(TModel* model, bool isRedo) {
    // An empty action is refused before any redo is created.
    if (Lines.empty())
        return false;
    CreateRedoAction<TMoveBlocksUndoAction>(model, isRedo);
    TQuendalModel* project = Project(model);
    TBlockList* cell = project->FindCell(CellNumber);
    if (!cell) {
        ShowError(
            QStringLiteral("Fehler in TMoveBlocksUndoAction.UndoAction: Zelle nicht gefunden!"));
        return false;
    }
    TModelChange change;
    change.CellNumber = CellNumber;
    bool ok = true;
    size_t index = 0;
    // Lines alternate an "ID=" line and that block's base lines. LoadBaseLines reads from index
    // on, and the next turn expects index on the following ID line. The loop stops at the first
    // unknown block or failed read, and blocks handled before it stay moved back.
    while (ok && index < Lines.size()) {
        int id = 0;
        TBlock* block = nullptr;
        if (Lines[index].starts_with("ID=") && ParseInt(Lines[index].substr(3), id))
            block = cell->FindBlock(id);
        if (!block) {
            ShowError(QStringLiteral(
                "Fehler in TMoveBlocksUndoAction.UndoAction: Block nicht gefunden!"));
            ok = false;
            break;
        }
        ++index;
        change.OldRect = UnionRects(change.OldRect, block->GetExtent());
        ok = block->LoadBaseLines(Lines, index);
        change.NewRect = UnionRects(change.NewRect, block->GetExtent());
    }
    // Both areas are grown by the margin from Widened, so the repaint reaches a little past the
    // blocks.
    change.OldRect = Widened(change.OldRect);
    change.NewRect = Widened(change.NewRect);
    project->NotifyViews(nmBlocksMoved, NotifyData(&change));
    return ok;
}

// ---- wires

namespace {

// Maps mode 0 to 2 and mode 2 to 0; any other mode maps to 1. The stored Mode is therefore the
// operation that reverses the recorded change.
int InverseWireMode(int mode) {
    return mode == 0 ? 2 : mode == 2 ? 0 : 1;
}

} // namespace

// Records the inverse of mode and the input's present text. Mode, block and input are kept even
// when the block is missing and false is returned.
bool TWireUndoAction::SetUndoData(TQuendalModel* model, int mode, int32_t blockId, int input) {
    Mode = uint8_t(InverseWireMode(mode));
    BlockID = blockId;
    InputIndex = input;
    const TBlock* block = model->FindBlock(blockId);
    if (!block || block->ID != blockId) {
        ShowError(QStringLiteral("Fehler in TWireUndoAction.SetUndoData: Block nicht gefunden!"));
        return false;
    }
    InputText = block->InputAsText(input);
    return true;
}

void TWireUndoAction::SaveRedoData(TUndoAction* redo, TModel* model) {
    // Mode is already inverted, so SetUndoData inverts it back. The redo repeats the change this
    // undo reverses, with the input text as it is before the undo.
    As<TWireUndoAction>(redo)->SetUndoData(Project(model), Mode, BlockID, InputIndex);
}

bool TWireUndoAction::UndoAction(TModel* model, bool isRedo) {
    CreateRedoAction<TWireUndoAction>(model, isRedo);
    TQuendalModel* project = Project(model);
    std::unique_ptr<TInputLine> wire;
    int8_t letter = 0;
    // Modes 0 and 1 need a wire rebuilt from the saved text, and the whole text must be read; mode
    // 2 passes no wire.
    if (Mode < 2) {
        wire = std::make_unique<TInputLine>();
        if (wire->FromText(InputText) != TWireRead::Whole)
            return false;
        wire->UpdateBounds();
        letter = wire->InputLetter;
    }
    int input = InputIndex;
    // ChangeWire may change input to the index the wire ends up at, and that index is used below.
    const bool ok = project->ChangeWire(BlockID, Mode, std::move(wire), input);
    // The engine is told the input by number; the text keeps how it was chosen.
    if (ok && Mode == 0) {
        if (const TBlock* block = project->FindBlock(BlockID)) {
            if (TInputLine* restored = block->GetInput(input))
                restored->InputLetter = letter;
        }
    }
    return ok;
}

// ---- tables

void TInsertTableUndoAction::SaveRedoData(TUndoAction* redo, TModel* model) {
    // The inverse delete saves the table's lines and the name counter before the table goes.
    As<TDeleteTableUndoAction>(redo)->SetUndoData(Project(model), TableNumber);
}

bool TInsertTableUndoAction::UndoAction(TModel* model, bool isRedo) {
    CreateRedoAction<TDeleteTableUndoAction>(model, isRedo);
    if (!Project(model)->eDeleteTable(TableNumber))
        return false;
    // The name counter goes back to its value from before the table was inserted.
    Project(model)->TableNameCounter = Counter;
    return true;
}

void TRenameTableUndoAction::SetUndoData(int number, const std::string& name) {
    TableNumber = uint16_t(number);
    Name = name;
}

void TRenameTableUndoAction::SaveRedoData(TUndoAction* redo, TModel* model) {
    if (const TConversionTable* table = Project(model)->FindTable(TableNumber))
        As<TRenameTableUndoAction>(redo)->SetUndoData(TableNumber, table->Name);
}

bool TRenameTableUndoAction::UndoAction(TModel* model, bool isRedo) {
    CreateRedoAction<TRenameTableUndoAction>(model, isRedo);
    return Project(model)->RenameTable(TableNumber, Name);
}

void TEditTableFileUndoAction::SetUndoData(int number, const std::string& fileName) {
    TableNumber = uint16_t(number);
    FileName = fileName;
}

void TEditTableFileUndoAction::SaveRedoData(TUndoAction* redo, TModel* model) {
    if (const TConversionTable* table = Project(model)->FindTable(TableNumber))
        As<TEditTableFileUndoAction>(redo)->SetUndoData(TableNumber, table->ExternFile);
}

bool TEditTableFileUndoAction::UndoAction(TModel* model, bool isRedo) {
    CreateRedoAction<TEditTableFileUndoAction>(model, isRedo);
    TConversionTable* table = Project(model)->FindTable(TableNumber);
    if (!table)
        return false;
    table->SetExternFile(FileName);
    Project(model)->SetChanged();
    return true;
}

// Saves the table's text and the name counter. If the table is missing, an error is shown and
// Lines stays empty.
bool TDeleteTableUndoAction::SetUndoData(TQuendalModel* model, int number) {
    TableNumber = uint16_t(number);
    Lines.clear();
    const TConversionTable* table = model->FindTable(number);
    if (!table) {
        ShowError(QStringLiteral(
            "Fehler in TDeleteTableUndoAction.SetUndoData: Tabelle nicht gefunden!"));
        return false;
    }
    table->SaveToLines(&Lines);
    Counter = model->TableNameCounter;
    return true;
}

void TDeleteTableUndoAction::SaveRedoData(TUndoAction* redo, TModel* model) {
    // The inverse insert keeps the counter as it is now, before this undo restores the older one.
    As<TInsertTableUndoAction>(redo)->SetUndoData(TableNumber, Project(model)->TableNameCounter);
}

bool TDeleteTableUndoAction::UndoAction(TModel* model, bool isRedo) {
    CreateRedoAction<TInsertTableUndoAction>(model, isRedo);
    std::unique_ptr<TConversionTable> table;
    try {
        // CreateFromLines signals bad text by throwing; the error's text is shown and nothing is
        // inserted.
        table = TConversionTable::CreateFromLines(Lines);
    } catch (const std::exception& error) {
        ShowError(ErrorText(error));
        return false;
    }
    // The table gets its old number back.
    table->Number = TableNumber;
    Project(model)->InsertTable(std::move(table));
    Project(model)->TableNameCounter = Counter;
    return true;
}
