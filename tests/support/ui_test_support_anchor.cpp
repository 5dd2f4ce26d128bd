// Keeps the window-test support library non-empty before its fakes exist.
