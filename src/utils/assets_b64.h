#pragma once

// The images Tempovia carries inside itself: PNG files (8-bit RGBA, transparent
// around the motif) as padded standard Base64 text without line breaks. The
// UI turns them into pixmaps (ui/pixmaps.h).
extern const char APP_ICON_B64[];   // 150 x 148, the application and tray icon
extern const char EARLY_BIRD_B64[]; // 133 x 133, badge of early_bird
extern const char NIGHT_OWL_B64[];  // 111 x 114, badge of night_owl
extern const char DEEP_DIVER_B64[]; // 283 x 290, badge of deep_diver
extern const char SNIPER_B64[];     // 142 x 143, badge of sniper
extern const char IRON_WILL_B64[];  // 189 x 193, badge of iron_will
extern const char STREAK_B64[];     // 142 x 145, badge of the daily-goal streak
extern const char TG_ICON_B64[];    // 24 x 24, messenger contact
extern const char EMAIL_ICON_B64[]; // 150 x 152, e-mail contact
