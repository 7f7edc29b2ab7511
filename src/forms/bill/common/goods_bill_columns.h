#pragma once

#include "widgets/grid/form_grid/form_grid_controller.h"

// The columns of the goods bill form's grids for a bill type: the lines grid
// of every goods bill (20 columns) and the product lines of an assembly (14).
// They read the firm's decimals and the user's rights when called.
FormGridColumns getGoodsBillColumns(int typeId);
FormGridColumns getGoodsBillExpandColumns(int typeId);
