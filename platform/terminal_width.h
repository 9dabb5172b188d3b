#pragma once
// How many columns the terminal behind `fd` has; 0 when it is no terminal or will not say.
int TerminalColumns(int fd);
