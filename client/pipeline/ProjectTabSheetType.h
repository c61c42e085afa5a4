#pragma once

// The detail pages of a project window, in the order of the kinds (not of
// the pages): the data module loads the page of the current kind.
enum TProjectTabSheetType {
    ptsContact = 0,
    ptsActive = 1,  // open activities
    ptsActived = 2, // activity history
    ptsMember = 3,
    ptsTask = 4,
    ptsCompetitor = 5,
    ptsProduct = 6, // sales forecasts
    ptsDocument = 7,
    ptsExpense = 8,
};
