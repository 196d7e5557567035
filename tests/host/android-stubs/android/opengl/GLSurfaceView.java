package android.opengl;
public class GLSurfaceView extends android.view.SurfaceView {
    public static final int RENDERMODE_CONTINUOUSLY = 1;
    public GLSurfaceView(android.content.Context context) { super(context); }
    public void setEGLContextClientVersion(int version) {}
    public void setEGLConfigChooser(int redSize, int greenSize, int blueSize, int alphaSize, int depthSize, int stencilSize) {}
    public void setPreserveEGLContextOnPause(boolean preserveOnPause) {}
    public void setRenderer(Renderer renderer) {}
    public void setRenderMode(int renderMode) {}
    public void queueEvent(Runnable r) {}
    public void onPause() {}
    public void onResume() {}
    public interface Renderer {
        void onSurfaceCreated(javax.microedition.khronos.opengles.GL10 gl, javax.microedition.khronos.egl.EGLConfig config);
        void onSurfaceChanged(javax.microedition.khronos.opengles.GL10 gl, int width, int height);
        void onDrawFrame(javax.microedition.khronos.opengles.GL10 gl);
    }
}
