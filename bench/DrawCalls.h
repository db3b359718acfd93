#pragma once

// glDrawArrays calls made since the counter was last set to 0. Every SFML
// draw ends in one glDrawArrays; DrawCalls.cpp stands in front of the GL
// library's and counts each call before passing it on.
long& drawCallCount();
