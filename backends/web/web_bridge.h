// The browser side's functions (web_platform.js), as the C++ side of the web backend calls them.
#pragma once

extern "C" {
// Canvas.
void ps_web_canvas_open();
void ps_web_canvas_size(float* out);  // width, height (pixels), device pixel ratio, coarse pointer (0 or 1)
void ps_web_canvas_begin(float x, float y, float w, float h, float r, float g, float b, float br, float bg, float bb);
void ps_web_canvas_end();
void ps_web_canvas_line(const float* points, int count, float width, float r, float g, float b, float a);
// Several whole, unturned discs of one colour in one fill: `rects` holds x, y, w, h for each.
void ps_web_canvas_discs(const float* rects, int count, float r, float g, float b, float a);
// Several polylines of one colour and width in one stroke: `counts` tells how many points of `points` each has.
void ps_web_canvas_lines(const float* points, const int* counts, int lines, float width, float r, float g, float b,
                         float a);
void ps_web_canvas_disc(float x, float y, float w, float h, float degrees, float amount, float r, float g, float b,
                        float a);
bool ps_web_canvas_picture(const char* key, const char* path, const unsigned char* bytes, int bytesLength, float u0,
                           float v0, float u1, float v1, float x, float y, float w, float h, float cx, float cy,
                           float cw, float ch, float degrees, bool flipX, bool flipY, float pie, float r, float g,
                           float b, float a);
void ps_web_canvas_text(const char* text, bool bold, float size, float x, float y, float w, float h, float degrees,
                        float horizontal, float vertical, bool wrap, float r, float g, float b, float a);
// Input.
void ps_web_input_open();
// Audio.
bool ps_web_audio_open();
void ps_web_audio_master(float volume);
void ps_web_audio_prefetch(const char* path);
void ps_web_audio_play(int id, const char* path, float volume, float pitch, bool loop, double offset);
void ps_web_audio_stop(int id);
void ps_web_audio_set(int id, float volume, float pitch, bool loop);
void ps_web_audio_close(int id);
// Stored settings.
char* ps_web_storage_read(const char* key);
bool ps_web_storage_write(const char* key, const char* text);
void ps_web_storage_remove(const char* key);
// WebSockets: events come back through ps_web_socket_event.
void ps_web_socket_open(int id, const char* url);
bool ps_web_socket_send(int id, const char* bytes, int length, bool binary);
void ps_web_socket_close(int id, int code, const char* reason);
// Device.
char* ps_web_languages();
char* ps_web_page_location();  // protocol, a newline, host
char* ps_web_page_query();     // the address' query, "?" included; empty when none
bool ps_web_online();
void ps_web_open_url(const char* url);
void ps_web_share(const char* subject, const char* body);
void ps_web_keep_awake(bool keep);
// The clipboard: false when the browser has no clipboard to write; a read's text comes back through
// ps_web_clipboard_text(id, text).
bool ps_web_clipboard_write(const char* text);
void ps_web_clipboard_read(int id);
char* ps_web_page_address();  // the page's address without its query and fragment; freed by the caller
// The page going (hidden, or its tab closed or left) reaches ps_web_page_going().
void ps_web_lifecycle_open();
}
