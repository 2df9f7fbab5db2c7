#pragma once
// The hit-test of the borderless dialogs (TqForm): which border or corner a point of the client area is
// near, so that the window host can let the user resize the window from its edges.

// The answers, with the values the window system gives them.
enum TqHit_Test : int {
    qe_Hit_Left = 10,
    qe_Hit_Right = 11,
    qe_Hit_Top = 12,
    qe_Hit_Top_Left = 13,
    qe_Hit_Top_Right = 14,
    qe_Hit_Bottom = 15,
    qe_Hit_Bottom_Left = 16,
    qe_Hit_Bottom_Right = 17,
};

// A point within 5 pixels of an edge of a client area of width x height answers that edge (corners
// first); every other point keeps default_answer.
int TqForm_Hit_Test(int x, int y, int width, int height, int default_answer);
