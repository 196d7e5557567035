package android.app;
public class Activity extends android.content.Context {
    protected void onCreate(android.os.Bundle savedInstanceState) {}
    protected void onPause() {}
    protected void onResume() {}
    protected void onDestroy() {}
    public void onBackPressed() {}
    public void onWindowFocusChanged(boolean hasFocus) {}
    public boolean onTouchEvent(android.view.MotionEvent event) { throw new RuntimeException("stub"); }
    public android.view.Window getWindow() { throw new RuntimeException("stub"); }
    public final void setVolumeControlStream(int streamType) {}
    public void setContentView(android.view.View view) {}
    public boolean isFinishing() { throw new RuntimeException("stub"); }
    public android.window.OnBackInvokedDispatcher getOnBackInvokedDispatcher() { throw new RuntimeException("stub"); }
    public final void runOnUiThread(Runnable action) {}
    public void finish() {}
    public java.io.File getFilesDir() { throw new RuntimeException("stub"); }
    public android.content.Context getApplicationContext() { throw new RuntimeException("stub"); }
    public Object getSystemService(String name) { throw new RuntimeException("stub"); }
    public android.content.res.AssetManager getAssets() { throw new RuntimeException("stub"); }
}
