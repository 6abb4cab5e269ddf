#include "editor/tedsnode/tedsnodestate.h"

namespace editor {

namespace {

StandInTedsNeighbours g_standIn;
TedsNeighbours* g_neighbours = nullptr;

} // namespace

EditorState& editorState()
{
    static EditorState s;
    return s;
}

void resetEditorState() { editorState() = EditorState{}; }

void setTedsNeighbours(TedsNeighbours* n) { g_neighbours = n; }
TedsNeighbours& tedsNeighbours() { return g_neighbours ? *g_neighbours : g_standIn; }

} // namespace editor
