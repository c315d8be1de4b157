// Message boxes in tests: every box is recorded and answered from a queue the test fills, then by a
// fallback, so that no box waits for a person.
#pragma once

#include "platform/win32/gui.h"

#include <deque>
#include <string>
#include <vector>

struct AScriptedBoxes {
    struct ABox {
        HWND owner;
        std::string text;
        UINT flags;
    };

    // Answers the boxes shown from now on: the queued answers in order, then fallback(flags).
    void AnswerBoxes(int (*fallback)(UINT flags) = DefaultMessageBoxAnswer)
    {
        SetMessageBoxResponder([this, fallback](HWND owner, const std::string& text, const std::string&, UINT flags) {
            boxes.push_back({owner, text, flags});
            if (answers.empty())
                return fallback(flags);
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }

    std::vector<ABox> boxes;
    std::deque<int> answers;
};
