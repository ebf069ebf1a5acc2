#pragma once

#include <functional>

// The page's frame loop: the browser calls `frame` back once per displayed frame (its animation
// callback) until it returns false. Returns at once; one loop per page.
void StartBrowserLoop(std::function<bool()> frame);
