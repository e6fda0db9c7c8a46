// A module that holds only dialog templates: the print-option layout the
// user-login list dialog is shown from, for the tests of that dialog.
