// The viewer's key and mouse tables: what keyEventHandler() and mouseEventHandler() do,
// in the words that viewer_keys(), viewer_mouse(), the key h and tavro-view --help give.

#include <iterator>

#include "viewer/viewer.h"

namespace tavro {

namespace {

using detail::ViewerAction;
using detail::ViewerKey;

// Pairs each key code with an action and with the words that describe it, so that what a key does
// and what the help says sit in one row. viewer_key_for() searches the codes for
// keyEventHandler(), which then switches on the row's action; viewer_keys() hands out only the
// words, in row order. The mouse table holds words alone: the behaviour is coded in
// mouseEventHandler(), so a change there needs a matching change here. A row has room for three
// codes, and the unused ones are zero.
const ViewerKey kViewerKeys[] = {
    {ViewerAction::lighting, {'l'}, {"l", "lighting on and off (it shows on filled triangles)"}},
    {ViewerAction::shading, {'s'}, {"s", "smooth or flat shading (it shows on lit filled triangles)"}},
    {ViewerAction::wireframe, {'w'}, {"w", "filled triangles or the hidden-line wireframe"}},
    {ViewerAction::edges, {'a'},
     {"a", "smooth edges on and off (anti-aliasing: in pictures, and in a window made with samples)"}},
    {ViewerAction::picture, {'p'},
     {"p", "save the picture as tavro-0001.png, tavro-0002.png... (the first free name) in the current "
           "directory, and print \"saved picture <name>\""}},
    {ViewerAction::pick, {'i'},
     {"i", "print what is under the pointer: point X Y Z vertex N colour R G B, or point none over the "
           "background"}},
    {ViewerAction::colour_bar, {'b'}, {"b", "hide or show the colour bar (when the program set one)"}},
    {ViewerAction::larger, {'+', '=', key_kp_plus}, {"+ =", "points one pixel larger (also the keypad's +)"}},
    {ViewerAction::smaller, {'-', key_kp_minus}, {"-", "points one pixel smaller (also the keypad's -)"}},
    {ViewerAction::side, {'1', key_kp1}, {"1", "front view: the model's +z side, fitted (also the keypad's 1)"}, view_front},
    {ViewerAction::side, {'2', key_kp2}, {"2", "back view: the -z side"}, view_back},
    {ViewerAction::side, {'3', key_kp3}, {"3", "left view: the -x side"}, view_left},
    {ViewerAction::side, {'4', key_kp4}, {"4", "right view: the +x side"}, view_right},
    {ViewerAction::side, {'5', key_kp5}, {"5", "top view: the +y side"}, view_top},
    {ViewerAction::side, {'6', key_kp6}, {"6", "bottom view: the -y side"}, view_bottom},
    {ViewerAction::side, {'7', key_kp7}, {"7", "three-quarter view: the front, the right and the top"}, view_three_quarter},
    {ViewerAction::fit, {'f'}, {"f", "fit the mesh in the window, keeping its turn"}},
    {ViewerAction::home, {'0', key_kp0, key_home}, {"0", "back to the first view (also Home)"}},
    {ViewerAction::help, {'h'}, {"h", "show or hide these keys and the mouse's buttons over the picture"}},
};

// What mouseEventHandler() does with the buttons, in the words of viewer_mouse().
const key_binding kViewerMouse[] = {
    {"left drag", "turns the model about its pivot, half a degree per pixel: the mesh's centre once fitted (f, 1 to 7), "
                  "the model's origin before"},
    {"middle drag", "rolls the model about the viewing axis through the pivot"},
    {"right drag", "pans: the pivot follows the pointer"},
    {"left + right drag", "turns the view about the eye point"},
    {"wheel up / down", "moves the model one unit nearer / farther"},
};

}  // namespace

namespace detail {

// Takes the first row with a matching code, so a code entered in two rows would only ever reach
// the upper one. For example, '=' matches the second code of the `larger` row. The match is exact:
// 'L' (76) does not find the row of 'l' (108).
const ViewerKey* viewer_key_for(std::int32_t keycode) {
    // By reference, because the address of the row is returned: a copy would be gone after the
    // loop.
    for (const ViewerKey& key : kViewerKeys)
        for (std::int32_t code : key.codes)
            if (code != 0 && keycode == code) return &key;
    // Null makes keyEventHandler() return false, and show() then offers the record to the
    // program's own handler.
    return nullptr;
}

}  // namespace detail

// The list is built at the first call and kept, so the reference stays valid for later callers.
const std::vector<key_binding>& viewer_keys() {
    static const std::vector<key_binding> table = [] {
        std::vector<key_binding> words;
        for (const ViewerKey& key : kViewerKeys) words.push_back(key.words);
        return words;
    }();
    return table;
}

// Callers that need more rows, such as help_rows(), append to a copy.
const std::vector<key_binding>& viewer_mouse() {
    static const std::vector<key_binding> table(std::begin(kViewerMouse), std::end(kViewerMouse));
    return table;
}

}  // namespace tavro
