package com.pellomirca.quorvantile;

import android.content.Context;
import android.opengl.GLSurfaceView;
import android.text.InputType;
import android.view.KeyEvent;
import android.view.inputmethod.BaseInputConnection;
import android.view.inputmethod.EditorInfo;
import android.view.inputmethod.InputConnection;
import android.view.inputmethod.InputMethodManager;

/**
 * The game's surface view, which is also where the soft keyboard types while a text field of the game is
 * open: committed text, Backspace (a deletion or the Delete key) and Enter (the keyboard's action or the
 * Enter key) go to the game as nativeTypeText, queued on the drawing thread like the touches. A hardware
 * keyboard types the same way.
 */
final class GameView extends GLSurfaceView {
    private QuorvantileRenderer renderer;

    GameView(Context context) {
        super(context);
        setFocusable(true);
        setFocusableInTouchMode(true);
    }

    void setGame(QuorvantileRenderer game) {
        renderer = game;
        setRenderer(game);
    }

    /** Characters as typed, "\b" for Backspace, "\n" for Enter. */
    private void type(String text) {
        if (renderer == null || text.isEmpty()) return;
        final QuorvantileRenderer game = renderer;
        queueEvent(() -> game.nativeTypeText(text));
    }

    /** On the UI thread: shows or hides the soft keyboard. */
    void keyboard(boolean shown) {
        InputMethodManager input = (InputMethodManager) getContext().getSystemService(Context.INPUT_METHOD_SERVICE);
        if (input == null) return;
        if (shown) {
            requestFocus();
            input.restartInput(this);
            input.showSoftInput(this, InputMethodManager.SHOW_IMPLICIT);
        } else {
            input.hideSoftInputFromWindow(getWindowToken(), 0);
        }
    }

    @Override
    public boolean onCheckIsTextEditor() {
        return QuorvantileText.keyboardWanted();
    }

    @Override
    public InputConnection onCreateInputConnection(EditorInfo out) {
        out.inputType = InputType.TYPE_CLASS_TEXT | InputType.TYPE_TEXT_FLAG_NO_SUGGESTIONS;
        out.imeOptions = EditorInfo.IME_ACTION_DONE | EditorInfo.IME_FLAG_NO_FULLSCREEN;
        return new BaseInputConnection(this, false) {
            @Override
            public boolean commitText(CharSequence text, int newCursorPosition) {
                type(text.toString());
                return true;
            }

            @Override
            public boolean deleteSurroundingText(int beforeLength, int afterLength) {
                type("\b".repeat(Math.max(0, beforeLength)));
                return true;
            }

            @Override
            public boolean performEditorAction(int editorAction) {
                type("\n");
                return true;
            }

            @Override
            public boolean sendKeyEvent(KeyEvent event) {
                if (event.getAction() == KeyEvent.ACTION_DOWN) typeKey(event);
                return true;
            }
        };
    }

    @Override
    public boolean onKeyDown(int keyCode, KeyEvent event) {
        if (QuorvantileText.keyboardWanted() && typeKey(event)) return true;
        return super.onKeyDown(keyCode, event);
    }

    /** A key as typed text; false for a key that types nothing. */
    private boolean typeKey(KeyEvent event) {
        switch (event.getKeyCode()) {
            case KeyEvent.KEYCODE_DEL:
                type("\b");
                return true;
            case KeyEvent.KEYCODE_ENTER:
                type("\n");
                return true;
            default:
                int c = event.getUnicodeChar();
                if (c <= 0 || Character.isISOControl(c)) return false;
                type(new String(Character.toChars(c)));
                return true;
        }
    }
}
