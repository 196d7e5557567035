# A copy of the levels folder FROM in TO with one more level (076.txt) in a fourth theme that reuses the
# third theme's pictures and music: what a maintainer adds to grow the game.
file(REMOVE_RECURSE "${TO}")
file(MAKE_DIRECTORY "${TO}")
file(GLOB files "${FROM}/*.txt")
file(COPY ${files} DESTINATION "${TO}")
file(WRITE "${TO}/076.txt" "# A level past the designed set, in a theme of its own.\nname: Seventy-six\n111111111\n000000000\n")
file(APPEND "${TO}/themes.txt" "1         spritebg3.png  sound/bg_game_3.mp3  selectmap3.png  selectmap3_lock.png  3\n")
file(TOUCH "${TO}/.made")
