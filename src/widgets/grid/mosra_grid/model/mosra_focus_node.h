#pragma once

// A focus handle of a view (the grid, a column filter field). The view layer
// implements it; the engine only asks and requests.
class MosraFocusNode {
public:
    virtual ~MosraFocusNode() = default;
    virtual bool hasFocus() const = 0;
    virtual bool canRequestFocus() const { return true; }
    virtual void requestFocus() = 0;
};
